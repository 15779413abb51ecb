#pragma once

// Reference-counted base of the kit's objects. A new object holds one reference, owned by its
// creator; a container that receives a view takes that reference over.
class CBaseObject
{
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0)
            delete this;
    }
    int getNbReference() const { return references; }

private:
    int references = 1;
};

// References held in members, where the object may be absent.
template <class T>
T* rememberIfAny(T* object)
{
    if (object != nullptr)
        object->remember();
    return object;
}

inline void forgetIfAny(CBaseObject* object)
{
    if (object != nullptr)
        object->forget();
}

// Puts object in a member that holds a reference. The new object is remembered before the old
// one is let go, so setting the same object again keeps it alive.
template <class T>
void exchangeReference(T*& held, T* object)
{
    rememberIfAny(object);
    forgetIfAny(held);
    held = object;
}
