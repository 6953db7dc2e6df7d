#pragma once
// ClientFolderCheck: the rules a client folder must meet before it is imported, beyond being
// readable: every content's "contentId" is its file name, the start content exists in the default
// language, every button's target content exists in some language (a content missing in one
// language falls back to the default one), and every picture and media item can be decoded.
// demo/tools/check.py applies the same rules with the same messages. A broken rule throws
// std::runtime_error naming the file and, inside XML, the line and column.
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>

namespace Tavlo::Service {

class ClientFolderCheck
{
public:
    // One content file: checks its XML and its id against the file name; remembers its targets.
    void AddContent(const QString& where, qint64 fileId, const QByteArray& xml, const QString& language);
    // After every content: the start content and the button targets.
    void CheckStructure(const QString& clientFile, const QByteArray& clientJson, qint64 startContentId,
                        const QString& defaultLanguage) const;
    // A picture (image/png, image/jpeg) or media item (audio/wav, audio/ogg, audio/mpeg).
    static void CheckMedia(const QString& where, const QString& type, const QByteArray& data);

    // "line:column" of a byte offset in a text.
    static QString Position(const QByteArray& text, qsizetype offset);

private:
    struct Target
    {
        QString where; // file:line:column of the button
        QString label;
        qint64 contentId;
    };
    QMap<QString, QSet<qint64>> _Contents; // language -> content ids
    QList<Target> _Targets;
};

} // namespace Tavlo::Service
