#pragma once
// StringUtil: emptiness tests, placeholder formatting and size / price texts shared by the whole app.
#include <QAnyStringView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <type_traits>
#include <utility>

namespace Tavlo::Util {

// A single list argument goes to the list overload of StringUtil::Format, not into a list of one.
template <typename... Args>
concept OneValueList = sizeof...(Args) == 1 &&
                       (std::is_same_v<std::remove_cvref_t<Args>, QVariantList> && ...);

class StringUtil
{
public:
    static constexpr double OneKiloByte = 1024.0;
    static constexpr double OneMegaByte = 1024.0 * 1024.0;
    static constexpr double OneGigaByte = 1024.0 * 1024.0 * 1024.0;

    // True for a null text, the empty text and a text of exactly one blank (only the first " " is
    // ignored, so two blanks, a tab or a line feed are not empty).
    static bool IsNullOrEmpty(const QString& text);
    // Equal texts; a null text equals another null text and the empty text.
    static bool IsStringEqual(const QString& a, const QString& b);
    // Bytes with one decimal and the unit that fits ("1024.0 B", "1.5 KB", "2.0 MB", "3.0 GB").
    static QString FormatSpace(double bytes);
    // "" for NaN and 0, "€ 5,-" for whole amounts, "€ 5,50" otherwise.
    static QString FormatEuro(double amount);

    // Replaces "{0}", "{1}", ... in turn by the text of the values; a single value that is itself a
    // list stands for its entries. A null pattern gives "". Placeholders without a value stay.
    static QString Format(const QString& pattern, const QVariantList& values);
    template <typename... Args>
    requires(!OneValueList<Args...>) static QString Format(const QString& pattern, Args&&... values)
    {
        return FormatValues(pattern, QVariantList{ToVariant(std::forward<Args>(values))...});
    }

    // The text a value takes in Format: numbers in their shortest form, null values as "".
    static QString ValueText(const QVariant& value);

private:
    static QString FormatValues(const QString& pattern, const QVariantList& values);
    template <typename T> static QVariant ToVariant(T&& value)
    {
        using D = std::remove_cvref_t<T>;
        if constexpr (std::is_same_v<D, QVariant>)
            return value;
        else if constexpr (std::is_same_v<D, bool>)
            return QVariant(value);
        else if constexpr (std::is_floating_point_v<D>)
            return QVariant(double(value));
        else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
            return QVariant(qlonglong(value));
        else if constexpr (std::is_integral_v<D>)
            return QVariant(qulonglong(value));
        else if constexpr (std::is_convertible_v<T, QAnyStringView>)
            return QVariant(QAnyStringView(value).toString());
        else {
            // A pointer would silently become a bool.
            static_assert(!std::is_pointer_v<std::decay_t<T>>, "pass texts as QString");
            return QVariant::fromValue(D(std::forward<T>(value)));
        }
    }
};

} // namespace Tavlo::Util
