/*
 * Both functions return the position after the field, so calls can step through a record.
 */
#include "KWByteOrder.h"

const char* kw_buftoint32(const char* p, int* out)
{
    *out = kw_readI32(reinterpret_cast<const unsigned char*>(p));
    return p + 4;
}

char* kw_int32tobuf(char* p, int32_t value)
{
    kw_writeU32(reinterpret_cast<unsigned char*>(p), static_cast<uint32_t>(value));
    return p + 4;
}
