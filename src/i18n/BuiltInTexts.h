#pragma once
#include <span>

// One entry of the built-in English string table.
struct BuiltInText {
    const char16_t *key;
    const char16_t *english;
};

// All keys with their English texts, in table order.
std::span<const BuiltInText> BuiltInTexts();
