#include "ContentViewResponse.h"

namespace Tavlo::ServiceAccess {

Util::XmlElement ContentViewResponse::ContentXML() const
{
    const Util::XmlElement content = _XML.FirstChild("Content");
    if (!content) return {};
    // The copy is a tree of its own at the top of the answer's document: that way it shares the
    // answer's unchanged strings instead of copying them (a fraction of the cost), changes to either
    // tree stay apart, and the shared handle keeps the document alive as long as the copy lives.
    return content.Wrap(content.Document()->append_copy(content.Node()));
}

} // namespace Tavlo::ServiceAccess
