/*
 * Receives by pointer the record that a broadcaster's listeners share.
 */
#pragma once

template <typename RecordType>
class Listener
{
public:
    virtual ~Listener() = default;
    virtual void receive (RecordType* record) = 0;
};
