#include "errors.h"

namespace vorn {

std::string InvalidFloatMessage(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

}  // namespace vorn
