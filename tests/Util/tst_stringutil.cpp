// Emptiness, placeholder formatting and the size and euro texts that reach the screen.
#include "Util/StringUtil.h"

#include <QTest>
#include <cmath>

using namespace Tavlo::Util;

// Compares the text helpers with tables of inputs and exact results: the two emptiness and
// equality tests, sizes in bytes, euro amounts, and patterns with numbered placeholders. The rows
// concentrate on the borders where the result changes its form. Placeholder formatting is checked
// twice, with the values in a list and with the values passed directly, and both have to give the
// same texts.
class StringUtilTest : public QObject
{
    Q_OBJECT
private slots:
    void isNullOrEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("null") << QString() << true;
        QTest::newRow("empty") << QString("") << true;
        // Exactly one blank counts as empty, but two blanks, a tab or a line feed don't, so this
        // is not a test on the trimmed text.
        QTest::newRow("one blank") << " " << true;
        QTest::newRow("two blanks") << "  " << false;
        QTest::newRow("tab") << "\t" << false;
        QTest::newRow("line feed") << "\n" << false;
        QTest::newRow("letter") << "a" << false;
        QTest::newRow("blank and letter") << " a" << false;
    }
    void isNullOrEmpty()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(StringUtil::IsNullOrEmpty(text), empty);
    }

    void isStringEqual_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("both null") << QString() << QString() << true;
        // Null and empty are the same for this comparison, in either order. A single blank differs
        // from null, although IsNullOrEmpty treats both as empty.
        QTest::newRow("null and empty") << QString() << QString("") << true;
        QTest::newRow("empty and null") << QString("") << QString() << true;
        QTest::newRow("same text") << "abc"
                                   << "abc" << true;
        QTest::newRow("letter case counts") << "abc"
                                            << "ABC" << false;
        QTest::newRow("null and blank") << QString() << " " << false;
        QTest::newRow("null and text") << QString() << "a" << false;
    }
    void isStringEqual()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        QCOMPARE(StringUtil::IsStringEqual(a, b), equal);
    }

    void formatSpace_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0 B";
        // The unit changes only above the border: 1024 bytes are still "1024.0 B". The same holds
        // at one MB and one GB.
        QTest::newRow("exactly one KB stays bytes") << 1024.0 << "1024.0 B";
        QTest::newRow("KB") << 1536.0 << "1.5 KB";
        QTest::newRow("exactly one MB stays KB") << StringUtil::OneMegaByte << "1024.0 KB";
        QTest::newRow("one byte above MB") << StringUtil::OneMegaByte + 1 << "1.0 MB";
        // 2.25 lies exactly between two one-digit results and has to round up to 2.3; rounding
        // halves to the even digit would give 2.2.
        QTest::newRow("GB") << 2.25 * StringUtil::OneGigaByte << "2.3 GB";
        QTest::newRow("exactly one GB stays MB") << StringUtil::OneGigaByte << "1024.0 MB";
        // GB is the largest unit, so bigger sizes just get a longer number.
        QTest::newRow("beyond GB keeps GB") << 5000 * StringUtil::OneGigaByte << "5000.0 GB";
    }
    void formatSpace()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(StringUtil::FormatSpace(bytes), text);
    }

    void formatEuro_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Zero gives no text at all, the same as NaN, so "€ 0,-" is never shown for it.
        QTest::newRow("zero") << 0.0 << "";
        QTest::newRow("nan") << std::nan("") << "";
        // Whole amounts end in ",-", others get two decimals after a comma, as in "€ 12,50".
        // Thousands are not grouped, and a minus sign stands after the euro sign.
        QTest::newRow("whole") << 12.0 << "€ 12,-";
        QTest::newRow("half") << 12.5 << "€ 12,50";
        QTest::newRow("cents") << 0.05 << "€ 0,05";
        QTest::newRow("large whole") << 1234567.0 << "€ 1234567,-";
        QTest::newRow("negative") << -3.5 << "€ -3,50";
    }
    void formatEuro()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(StringUtil::FormatEuro(amount), text);
    }

    void format_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("text");
        QTest::newRow("two values") << "{0} of {1}" << QVariantList{3, 10} << "3 of 10";
        // A single value that is itself a list is unpacked, so 3 and 10 fill {0} and {1} instead
        // of the list going into {0}.
        QTest::newRow("one list of values")
            << "{0} of {1}" << QVariantList{QVariant(QVariantList{3, 10})} << "3 of 10";
        QTest::newRow("no values") << "{0} of {1}" << QVariantList{} << "{0} of {1}";
        // Placeholders without a value stay in the text as written.
        QTest::newRow("placeholder beyond values") << "{0}{1}{2}" << QVariantList{"a", "b"} << "ab{2}";
        QTest::newRow("repeated placeholder") << "{0}-{0}" << QVariantList{7} << "7-7";
        QTest::newRow("shortest number text") << "{0} {1}" << QVariantList{2.5, 5.0} << "2.5 5";
        // Values are put in one after another over the whole text: {0} becomes "{1}", and the next
        // step turns that into "x". A value that contains a later placeholder is therefore changed
        // as well.
        QTest::newRow("value text is searched by later steps") << "{0}" << QVariantList{"{1}", "x"} << "x";
        QTest::newRow("null pattern") << QString() << QVariantList{1} << "";
        // A null value removes its placeholder and leaves nothing in its place.
        QTest::newRow("null value") << "[{0}]" << QVariantList{QVariant()} << "[]";
    }
    void format()
    {
        QFETCH(QString, pattern);
        QFETCH(QVariantList, values);
        QFETCH(QString, text);
        QCOMPARE(StringUtil::Format(pattern, values), text);
    }

    void formatWithValuesInline()
    {
        QCOMPARE(StringUtil::Format("{0} of {1}", 3, 10), QString("3 of 10"));
        // Values of different types in one call: a QString, a plain literal, a UTF-16 literal and
        // a bool, which is written as "true".
        QCOMPARE(StringUtil::Format("{0}{1}{2}{3}", QString("a"), "b", u"c", true), QString("abctrue"));
        QCOMPARE(StringUtil::Format("{0}"), QString("{0}"));
        QVariantList list{3, 10};
        // A list passed as the only argument is taken as the values themselves, whether bare or
        // wrapped in a QVariant as in the next check.
        QCOMPARE(StringUtil::Format("{0} of {1}", list), QString("3 of 10"));
        QCOMPARE(StringUtil::Format("{0} of {1}", QVariant(list)), QString("3 of 10"));
    }
};

QTEST_APPLESS_MAIN(StringUtilTest)
#include "tst_stringutil.moc"
