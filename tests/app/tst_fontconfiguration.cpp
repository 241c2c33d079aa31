// The font configuration the program reads at start-up: Type 1 faces are left out, and every family the
// system lists in another format stays.
#include <QSet>
#include <QTest>

#include <fontconfig/fontconfig.h>

#include "app/ReadAhead.h"

namespace {
// One listed face: its family name, and whether its format string is exactly "Type 1".
struct Face {
    QString family;
    bool type1 = false;
};

// Lists every face of the given configuration (nullptr means fontconfig's current one), asking
// only for family and format. Faces without a family string are skipped, and each face is kept, so
// one family may appear several times.
QList<Face> listedFaces(FcConfig* config) {
    FcPattern* all = FcPatternCreate();
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* listed = FcFontList(config, all, fields);
    QList<Face> faces;
    for (int i = 0; listed && i < listed->nfont; ++i) {
        FcChar8* family = nullptr;
        FcChar8* format = nullptr;
        if (FcPatternGetString(listed->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        // A face that reports no format counts as not Type 1.
        const bool type1 = FcPatternGetString(listed->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                           qstrcmp(reinterpret_cast<const char*>(format), "Type 1") == 0;
        faces.append({QString::fromUtf8(reinterpret_cast<const char*>(family)), type1});
    }
    if (listed)
        FcFontSetDestroy(listed);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(all);
    return faces;
}
} // namespace

class FontConfigurationTest : public QObject {
    Q_OBJECT
private slots:
    void leavesOutType1FacesOnly() {
        FcConfig* system = FcInitLoadConfigAndFonts(); // the system's own, beside the current one
        QVERIFY(system);
        const QList<Face> systemFaces = listedFaces(system);
        FcConfigDestroy(system);

        readFontConfiguration();
        // Passing nullptr reads the configuration that readFontConfiguration left current.
        const QList<Face> programFaces = listedFaces(nullptr);
        QVERIFY(!programFaces.isEmpty());
        QSet<QString> programFamilies;
        for (const Face& face : programFaces) {
            QVERIFY2(!face.type1, qPrintable(face.family));
            programFamilies.insert(face.family);
        }
        // Counts faces rather than families, so the size check below also catches extra or missing
        // faces that the per-family lookup cannot see.
        int otherFormats = 0;
        for (const Face& face : systemFaces) {
            if (face.type1)
                continue;
            ++otherFormats;
            // Families are matched by name only, so any face of that family in the program's list
            // satisfies this check.
            QVERIFY2(programFamilies.contains(face.family), qPrintable(face.family));
        }
        QCOMPARE(programFaces.size(), otherFormats);
    }

    void cleanupTestCase() {
        FcFini(); // the configuration made current stays the library's until then
    }
};

QTEST_GUILESS_MAIN(FontConfigurationTest)
#include "tst_fontconfiguration.moc"
