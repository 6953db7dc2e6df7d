// The markup reader: service text to rich text and to plain text.
#include "Util/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)Tavlo::Util::TextUtil::ConvertMarkupToRichText(markup);
    (void)Tavlo::Util::TextUtil::ConvertMarkupToPlainText(markup);
    return 0;
}
