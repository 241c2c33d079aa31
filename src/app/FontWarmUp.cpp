#include "app/FontWarmUp.h"

#ifdef TAX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp() {
#ifdef TAX_HAVE_FONTCONFIG
    // The library keeps the configuration it loads for the process; Qt's font database finds it loaded.
    // Loading it from two threads at once is safe: the library keeps one and drops the other.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    finish();
}

void FontWarmUp::finish() {
    if (thread_.joinable())
        thread_.join();
}
