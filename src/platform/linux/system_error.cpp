#include "platform/linux/system_error.h"

#include <errno.h>
#include <locale.h>
#include <string.h>

std::string SystemErrorText(int errorNumber) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c) return strerror_l(errorNumber, c);
    return "error " + std::to_string(errorNumber);
}

HostError SetupCallError(const std::string& what, const std::string& call, int errorNumber) {
    return HostError(errorNumber == ENOMEM ? kErrorOutOfMemory : kErrorInternal,
                     what + ": " + call + ": " + SystemErrorText(errorNumber));
}
