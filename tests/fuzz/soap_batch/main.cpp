// The service's SOAP envelope reader and batch handler against the test client in memory. Bytes
// that are no envelope are handled as the batch text itself, so both layers are reached.
#include "../ServiceFixture.h"
#include "BatchProcessor.h"
#include "Soap.h"

using namespace Tavlo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fuzz::ServiceFixture& fixture = Fuzz::ServiceFixture::Instance();
    static Service::BatchProcessor batches(fixture.store);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Service::Soap::Request soap = Service::Soap::ReadRequest(bytes, QByteArray());
    Service::AnswerBasis basis;
    (void)batches.AnswerEscaped(soap.ok ? soap.argument : bytes, QStringLiteral("127.0.0.1:8245"), &basis);
    (void)batches.StillValid(basis);
    return 0;
}
