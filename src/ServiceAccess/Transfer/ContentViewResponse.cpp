#include "ContentViewResponse.h"

namespace Tavlo::ServiceAccess {

Util::XmlElement ContentViewResponse::ContentXML() const
{
    // A copy on write: the screen usually only reads its content, so the nodes are copied only
    // if either the record's tree or the copy is written.
    return _XML.FirstChild("Content").LazyCopy();
}

} // namespace Tavlo::ServiceAccess
