#include "ClientFolderCheck.h"

#include "Util/StreamDuration.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <pugixml.hpp>
#include <stdexcept>

namespace Tavlo::Service {

namespace {
// Elements whose "contentId" leads to another content when tapped (unless "nonav" is "true").
const char* const TargetElements[] = {"MenuButton", "TextMenuButton", "CouponListButton", "GeoListButton"};

[[noreturn]] void Fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

bool IsTarget(const pugi::xml_node& node)
{
    for (const char* name : TargetElements)
        if (std::strcmp(node.name(), name) == 0) return true;
    return false;
}

bool IsDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}
} // namespace

QString ClientFolderCheck::Position(const QByteArray& text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i)
        if (text.at(i) == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // Columns count characters, not bytes.
    const int column = int(QString::fromUtf8(text.constData() + lineStart, offset - lineStart).size()) + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

void ClientFolderCheck::AddContent(const QString& where, qint64 fileId, const QByteArray& xml,
                                   const QString& language)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.constData(), size_t(xml.size()));
    if (!parsed)
        Fail(QStringLiteral("%1:%2: not well-formed XML (%3)")
                 .arg(where, Position(xml, parsed.offset), QString::fromUtf8(parsed.description())));
    const pugi::xml_node root = doc.document_element();
    const QString at = where + u':' + Position(xml, root.offset_debug());
    if (std::strcmp(root.name(), "Content") != 0)
        Fail(QStringLiteral("%1: root is %2, not Content").arg(at, QString::fromUtf8(root.name())));
    const QString contentId = QString::fromUtf8(root.attribute("contentId").value());
    if (contentId != QString::number(fileId))
        Fail(QStringLiteral("%1: contentId \"%2\" differs from the file name").arg(at, contentId));
    _Contents[language].insert(fileId);

    for (const pugi::xpath_node& found : doc.select_nodes("//*")) {
        const pugi::xml_node node = found.node();
        if (!IsTarget(node) || QString::fromUtf8(node.attribute("nonav").value()).toLower() == u"true")
            continue;
        const QString place = where + u':' + Position(xml, node.offset_debug());
        const QString label = QString::fromUtf8(node.attribute("label").value());
        const QString target = QString::fromUtf8(node.attribute("contentId").value());
        if (!IsDigits(target))
            Fail(QStringLiteral("%1: <%2 '%3'> has no target contentId")
                     .arg(place, QString::fromUtf8(node.name()), label));
        _Targets.append({place, label, target.toLongLong()});
    }
}

void ClientFolderCheck::CheckStructure(const QString& clientFile, const QByteArray& clientJson,
                                       qint64 startContentId, const QString& defaultLanguage) const
{
    if (!_Contents.value(defaultLanguage).contains(startContentId)) {
        const qsizetype at = clientJson.indexOf("\"startContentId\"");
        Fail(QStringLiteral("%1:%2: start content %3 missing in %4")
                 .arg(clientFile, Position(clientJson, at < 0 ? 0 : at))
                 .arg(startContentId)
                 .arg(defaultLanguage));
    }
    for (const Target& t : _Targets) {
        bool exists = false;
        for (const QSet<qint64>& ids : _Contents)
            exists = exists || ids.contains(t.contentId);
        if (!exists)
            Fail(
                QStringLiteral("%1: target %2 does not exist in any language").arg(t.where).arg(t.contentId));
    }
}

void ClientFolderCheck::CheckMedia(const QString& where, const QString& type, const QByteArray& data)
{
    if (type.startsWith(u"image/")) {
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer, type == u"image/png" ? "png" : "jpeg");
        reader.setDecideFormatFromContent(false);
        if (reader.read().isNull())
            Fail(QStringLiteral("%1: cannot be decoded as a picture (%2)").arg(where, reader.errorString()));
        return;
    }
    using Format = Util::StreamDuration::Format;
    Util::StreamDuration duration;
    const double seconds = duration.Update(data);
    const Format wanted = type == u"audio/wav"   ? Format::Wav
                          : type == u"audio/ogg" ? Format::Ogg
                                                 : Format::Mp3;
    if (duration.DetectedFormat() != wanted || seconds <= 0)
        Fail(QStringLiteral("%1: cannot be decoded as %2 sound").arg(where, type.mid(6).toUpper()));
}

} // namespace Tavlo::Service
