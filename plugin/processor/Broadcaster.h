#pragma once

#include "processor/Listener.h"

#include <cstddef>
#include <vector>

// One-way notification: calls every registered listener in registration order. Listeners are not
// owned and never removed; a broadcaster lives no longer than the listeners it was given.
template <typename RecordType>
class Broadcaster
{
public:
    virtual ~Broadcaster() = default;

    void addListener (Listener<RecordType>* listener) { listeners.push_back (listener); }

    void broadcast (RecordType& record)
    {
        const auto count = listeners.size();
        for (std::size_t i = 0; i < count; ++i)
            listeners[i]->receive (&record);
    }

    std::vector<Listener<RecordType>*> listeners;
};
