/*
 * Finds the file of one exact font face through fontconfig, loads it into Qt and hands out QFont
 * objects of it at the requested pixel size. The lookup and the loading run once, on the first
 * call of the public function, which keeps the family name and the problem text in statics. A
 * failed lookup is kept too, so each later call reports it again to the test that is running then.
 */
#include "support/PinnedFont.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

constexpr const char* kFamily = "Liberation Sans";

// The file of the exact family and style; empty when fontconfig offers only a
// substitute.
QString FindFontFile()
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return QString();
    QString path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans:style=Regular"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFontMatch answers with the nearest font it knows even when the family is absent, so the
    // family of the match is compared before its file is taken.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            QString::fromUtf8(reinterpret_cast<const char*>(family)) == QLatin1String(kFamily))
            path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        // family and file point into match, so path has to be copied before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return path;
}

// The Qt family name of the added face; empty when it could not be added.
QString PinnedFamily(QString& problem)
{
    const QString file = FindFontFile();
    if (file.isEmpty()) {
        problem = QStringLiteral("fontconfig has no %1 Regular; install the Debian package fonts-liberation2")
                      .arg(QLatin1String(kFamily));
        return QString();
    }
    // addApplicationFont gives -1 for a file it cannot load, and the family list of -1 is empty,
    // so one check covers both calls.
    const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
    if (families.isEmpty()) {
        problem = QStringLiteral("Qt cannot load the font file %1").arg(file);
        return QString();
    }
    return families.first();
}

} // namespace

QFont PinnedFont(int pixelSize)
{
    // Declared before family, whose initialiser writes into it.
    static QString problem;
    static const QString family = PinnedFamily(problem);
    if (family.isEmpty())
        ADD_FAILURE() << problem.toStdString();
    QFont font(family.isEmpty() ? QString::fromLatin1(kFamily) : family);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace testsupport
