#include "ClientFiles.h"

#include "ClientSnapshot.h"

#include <QRegularExpression>

namespace Tavlo::Service {

bool ClientFiles::IsPublishedPath(const QString& relativePath)
{
    // No dot segments, no hidden files, nothing but letters, digits and ._- in each name.
    static const QRegularExpression form(
        QStringLiteral(R"(^feeds(/[A-Za-z0-9_\-][A-Za-z0-9._\-]{0,127}){1,4}$)"));
    return form.match(relativePath).hasMatch() && !relativePath.contains(QStringLiteral(".."));
}

HttpReply ClientFiles::Handle(const HttpRequest& request) const
{
    if (request.method != "GET" && request.method != "HEAD")
        return HttpReply::Text(QByteArrayLiteral("only GET\n"), 405);
    const QString prefix = QLatin1String(PathPrefix);
    if (!request.path.startsWith(prefix)) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    const QString rest = request.path.mid(prefix.size());
    const qsizetype slash = rest.indexOf(u'/');
    bool ok = false;
    const int appId = rest.left(slash).toInt(&ok);
    const QString file = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!ok || appId <= 0 || !IsPublishedPath(file))
        return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    const std::shared_ptr<const ClientSnapshot> client = _Lookup(appId);
    if (!client) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    const auto it = client->files.constFind(file);
    if (it == client->files.constEnd()) return HttpReply::Text(QByteArrayLiteral("not found\n"), 404);
    HttpReply reply{200, it->contentType, request.method == "HEAD" ? QByteArray() : it->data, {}};
    reply.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=300")});
    return reply;
}

} // namespace Tavlo::Service
