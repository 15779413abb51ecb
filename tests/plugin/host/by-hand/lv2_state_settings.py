# Prints the settings element inside an LV2 state file that JUCE's LV2 wrapper wrote: a JUCE
# base64 text (length, '.', six bits a character, low bits first) holding the plug-in's chunk.
import re, struct, sys

table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def decode(text):
    size, data = text.split('.', 1)
    out = bytearray(int(size))
    for i, ch in enumerate(data):
        v = table.index(ch)
        for b in range(6):
            bit = i * 6 + b
            if bit // 8 < len(out) and (v >> b) & 1:
                out[bit // 8] |= 1 << (bit % 8)
    return bytes(out)

match = re.search(r'StateString> "([^"]+)"', open(sys.argv[1]).read())
if match:
    chunk = decode(match.group(1))
    length = struct.unpack('<I', chunk[4:8])[0]
    print(sys.argv[1].split('/plugins/')[-1] + ':', chunk[8:8 + length].decode().split('?>')[-1].strip())
