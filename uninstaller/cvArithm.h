// If-then-else over two dynamically typed values (unit cvArithm).
#pragma once

#include <cstdint>
#include <string>

// A small tagged value: empty, a 32-bit integer or a text.
class TVariant {
public:
    enum class TKind { Empty, Integer, Text };

    TVariant() = default;
    TVariant(int32_t value) : kind_(TKind::Integer), integer_(value) {}  // NOLINT: implicit on purpose
    TVariant(const std::string& text) : kind_(TKind::Text), text_(text) {}  // NOLINT
    TVariant(const char* text) : kind_(TKind::Text), text_(text) {}  // NOLINT

    TKind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == TKind::Empty; }
    // The value as an integer: the integer itself, a text by the numeric conversion of
    // TryTextToInt (0 when it is no number), 0 when empty.
    int32_t asInteger() const;
    // The value as a text: the text itself, an integer in decimal, "" when empty.
    std::string asText() const;

    bool operator==(const TVariant& other) const;
    bool operator!=(const TVariant& other) const { return !(*this == other); }

private:
    TKind kind_ = TKind::Empty;
    int32_t integer_ = 0;
    std::string text_;
};

// A copy of `whenTrue` when the condition holds, else a copy of `whenFalse`; both values
// are evaluated by the caller before the choice.
TVariant ChooseVariant(bool condition, const TVariant& whenTrue, const TVariant& whenFalse);
