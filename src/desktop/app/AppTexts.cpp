#include "app/AppTexts.h"

#include "settings/StrManager.h"

namespace {

CStrSection* SectionOf(const TextRef& text)
{
    if (text.fixed || !text.section || !text.key)
        return nullptr;
    return CStrSection::FindLiving(QString::fromUtf8(text.section));
}

} // namespace

QString AppText(const TextRef& text)
{
    const QString english = QString::fromUtf8(text.english ? text.english : "");
    CStrSection* section = SectionOf(text);
    if (!section)
        return english;
    const QString key = QString::fromUtf8(text.key);
    if (section->GetEnglishDefault(key).isEmpty())
        return english;
    return section->GetText(key);
}

QString AppText(const char* section, const char* key, const char* english)
{
    return AppText(TextRef{section, key, english, false});
}

bool IsRegisteredText(const TextRef& text)
{
    CStrSection* section = SectionOf(text);
    return section && section->GetEnglishDefault(QString::fromUtf8(text.key)) == QString::fromUtf8(text.english);
}
