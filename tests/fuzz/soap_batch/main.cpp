// The service's SOAP envelope reader and batch handler against the test client in memory. Bytes
// that are no envelope are handled as the batch text itself, so both layers are reached.
#include "../ServiceFixture.h"
#include "AnswerMemo.h"
#include "BatchProcessor.h"
#include "Soap.h"

using namespace Tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ServiceFixture& fixture = Fuzz::ServiceFixture::Instance();
    static Service::BatchProcessor batches(fixture.store);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString host = QStringLiteral("http://127.0.0.1:8245");
    const Service::Soap::Request soap = Service::Soap::ReadRequest(bytes, QByteArray());
    const QByteArray text = soap.ok ? soap.argument : bytes;
    Service::AnswerBasis basis;
    (void)batches.AnswerEscaped(text, host, &basis);
    (void)batches.StillValid(basis);
    // What kept answers are found by: the batch without its device id, and the envelope as sent.
    const Service::AnswerMemo::Key key = Service::AnswerMemo::KeyOf(host, text);
    const QByteArray hostBytes = host.toUtf8(); // the key's views point into it
    const Service::AnswerMemo::RawKey raw = Service::AnswerMemo::RawKeyOf(hostBytes, QByteArray(), bytes);
    (void)raw.Matches(raw.Key());
    (void)Service::AnswerMemo::RawCutHolds(raw, host, key);
    (void)batches.StillValid(basis, key.device);
    return 0;
}
