#pragma once
// Writes the LZW stream that LzwDecode reads: greedy longest-match coding,
// the code width grows exactly where the decoder's does, a clear code
// starts a new dictionary each time it is full, and the end code closes
// the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> LzwEncode(const std::uint8_t* data, std::size_t size);
