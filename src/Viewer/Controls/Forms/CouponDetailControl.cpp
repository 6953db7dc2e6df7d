/*
 * Turns the two optional dates of a coupon into one line of text when the control is initialised.
 * The dates given pick the string-table pattern, and with none the line is empty.
 */
#include "CouponDetailControl.h"

#include "BL/AppStringTableManager.h"
#include "Util/DateUtil.h"
#include "Util/StringUtil.h"

namespace Tavlo::Viewer {

void CouponDetailControl::InitializeControl()
{
    auto& strings = BL::AppStringTableManager::Instance();
    const Util::XmlElement& e = ContentElement();
    auto date = [&](const char* name) -> QString {
        const QDateTime d = Util::DateUtil::DeserializeDate(e.Attribute(name));
        return d.isValid() ? strings.GetDateString(d) : QString();
    };
    const QString from = e.HasAttribute("from") ? date("from") : QString();
    const QString to = e.HasAttribute("to") ? date("to") : QString();
    // An unreadable date counts as a missing one, since both arrive here as empty strings: a bad
    // "from" with a good "to" falls through to the valid-until text.
    if (!from.isEmpty() && !to.isEmpty())
        _Text =
            Util::StringUtil::Format(strings.GetString(QStringLiteral("Label_Coupon_ValidFromTo")), from, to);
    else if (!to.isEmpty())
        _Text = Util::StringUtil::Format(strings.GetString(QStringLiteral("Label_Coupon_ValidUntil")), to);
    else if (!from.isEmpty())
        // An open end: the start alone, never "from … to" with nothing after it.
        _Text = Util::StringUtil::Format(strings.GetString(FROM_KEY), from);
    else
        _Text.clear();
    emit textChanged();
}

} // namespace Tavlo::Viewer
