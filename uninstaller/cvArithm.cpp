// The choice between two dynamic values, and the value's conversions.
#include "cvArithm.h"

#include "cvStrUtils.h"

// Converts and compares tagged values by switching on the kind, so a field that the kind does not
// use is never looked at. An empty value falls through to the 0 or "" at the end.
int32_t TVariant::asInteger() const
{
    switch (kind_) {
    case TKind::Integer:
        return integer_;
    case TKind::Text: {
        int32_t value = 0;
        return TryTextToInt(text_, value) ? value : 0;
    }
    case TKind::Empty:
        break;
    }
    return 0;
}

std::string TVariant::asText() const
{
    switch (kind_) {
    case TKind::Integer:
        return std::to_string(integer_);
    case TKind::Text:
        return text_;
    case TKind::Empty:
        break;
    }
    return std::string();
}

bool TVariant::operator==(const TVariant& other) const
{
    // Kinds are compared first and nothing is converted: the integer 5 and the text "5" are
    // unequal, while two empty values are equal.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case TKind::Integer:
        return integer_ == other.integer_;
    case TKind::Text:
        return text_ == other.text_;
    case TKind::Empty:
        break;
    }
    return true;
}

TVariant ChooseVariant(bool condition, const TVariant& whenTrue, const TVariant& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}
