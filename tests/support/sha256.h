// SHA-256 of a byte string, as lowercase hex: the digests of the golden-records test.
#pragma once

#include <string>

std::string sha256_hex(const std::string& bytes);
