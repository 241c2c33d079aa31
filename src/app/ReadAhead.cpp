#include "app/ReadAhead.h"

#include <QImageReader>

#ifdef TAX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

ReadAhead::ReadAhead(std::function<void()> work) : thread_(std::move(work)) {}

ReadAhead::~ReadAhead() {
    finish();
}

void ReadAhead::finish() {
    if (thread_.joinable())
        thread_.join();
}

#ifdef TAX_HAVE_FONTCONFIG
namespace {
// Type 1 faces are left out of what the program lists and matches. The print system's packages install the
// 35 standard PostScript faces three times, twice as Type 1 and once as OpenType, which stays; the windows
// and pages ask for none of them. Listing and matching every face is what the first text waits for.
constexpr char LeaveOutType1[] = "<fontconfig><selectfont><rejectfont><pattern>"
                                 "<patelt name=\"fontformat\"><string>Type 1</string></patelt>"
                                 "</pattern></rejectfont></selectfont></fontconfig>";

bool loadConfigurationWithoutType1() {
    FcConfig* config = FcInitLoadConfig(); // the system's and the user's files, the fonts not yet read
    if (!config)
        return false;
    const bool loaded =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(LeaveOutType1), FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the library holds its own reference to the current configuration
    return loaded;
}
} // namespace
#endif

void readFontConfiguration() {
#ifdef TAX_HAVE_FONTCONFIG
    // The library keeps the configuration made current for the process; Qt's font database finds it loaded.
    // Should that fail, the system's configuration as it stands.
    if (!loadConfigurationWithoutType1())
        FcInit();
#endif
}

void loadImagePlugins() {
    QImageReader::supportedImageFormats();
}
