#pragma once
// The debug trace: a development aid, off by default ("tavlo.trace" logging category, switched on
// by --trace or QT_LOGGING_RULES="tavlo.trace.debug=true"). Values of secret settings never reach it.
#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcTavloTrace)

namespace Tavlo::Util::Trace {

// Writes one trace line (after Redact). Cheap when the trace is off and no sink is set.
void Write(const QString& line);
// Tests and tools can watch the trace; an empty function removes the sink.
void SetSink(std::function<void(const QString&)> sink);
bool Enabled();
// True when a line written now would go anywhere: lines that are costly to make (a whole content
// written out) are made only then.
bool Wanted();
void SetEnabled(bool on);

// True for setting keys whose values are secrets: any key containing "Secret", "Password" or "Key".
bool IsSecretKey(QStringView key);
// Replaces the value of every key/value pair with a secret key (XML attributes key="…" value="…",
// in either order) by "***", every text and attribute value inside a submission record
// (AppClientDataPostRequest: what a guest typed) by "***", and so the coordinates of GPS elements
// and "distance" attributes.
QString Redact(const QString& text);

} // namespace Tavlo::Util::Trace
