#include "Viewer/ContentViewBuilder.h"

#include "Util/GlobalSettings.h"
#include "Util/NumberText.h"
#include "Util/TextUtil.h"
#include "Util/Trace.h"
#include "Viewer/Component/ContentControl.h"
#include "Viewer/Component/ContentView.h"
#include "Viewer/Component/VerticalGroup.h"
#include "Viewer/Controls/TitleBar/TitleBarControl.h"
#include "Viewer/Interface/IShareBar.h"

#include <QDebug>
#include <QTextDocumentFragment>
#include <memory>
#include <optional>

namespace Tavlo::Viewer {

namespace {
bool isActive(const Util::XmlElement& element)
{
    // Only the exact text "false" switches a child off.
    return !(element.HasAttribute("active") && std::strcmp(element.AttributeUtf8("active"), "false") == 0);
}

double numberAttribute(const Util::XmlElement& element, const char* name)
{
    return Util::NumberText::Parse(element.AttributeUtf8(name));
}

// What a device will not show is said where an agency looks: the trace, and with --debug the
// viewer's output.
void skip(ContentView& view, const QString& element, const QString& reason)
{
    view.AddSkippedElement(element, reason);
    const QString line = QStringLiteral("ContentViewBuilder: skipped element ") + element +
                         QStringLiteral(" (") + reason + u')';
    Util::Trace::Write(line);
    if (Util::GlobalSettings::DebugEnabled) qInfo().noquote() << line;
}

// A child of the content whose elements, or whose text shown as rich text, nest deeper than a
// content may: the content's root is the first level.
bool tooDeep(const Util::XmlElement& element)
{
    constexpr int limit = Util::XmlElement::MaxDepth;
    if (Util::XmlElement::TooDeep(element.Node(), limit - 1)) return true;
    if (element.Name() != ContentViewBuilder::TEXT_ELEMENT) return false;
    // As the text control reads it: "isHTML" counts only without "isTLF".
    const bool rich = element.HasAttribute("isTLF") ? ContentControl::AttributeIsTrue(element, "isTLF")
                                                    : ContentControl::AttributeIsTrue(element, "isHTML");
    return rich && Util::TextUtil::NestsDeeperThan(ContentControl::OwnText(element), limit);
}

void placeControl(ContentControl* control)
{
    // Full width comes from the column; the height is fixed here, before initialisation.
    control->SetFillsScrollArea(control->FitHeightToContainer());
}
} // namespace

// Stored under the short name, so registering a second class with the same short name replaces the
// first factory, even if their qualifiers differ.
void ContentViewBuilder::RegisterContentControl(const QString& className, ControlFactory factory)
{
    _ContentControls.insert(ShortClassName(className), std::move(factory));
}

bool ContentViewBuilder::IsRegistered(const QString& className) const
{
    return _ContentControls.contains(ShortClassName(className));
}

// Cuts after the last colon or dot, whichever comes later: in "pkg.controls::TextControl" the dot
// is at 3 and the last colon at 13, so the result starts at 14, "TextControl". With neither
// present both searches give -1 and the name is returned whole.
QString ContentViewBuilder::ShortClassName(const QString& className)
{
    qsizetype cut = className.lastIndexOf(u':');
    const qsizetype dot = className.lastIndexOf(u'.');
    cut = std::max(cut, dot);
    return cut >= 0 ? className.mid(cut + 1) : className;
}

// Looks the name up exactly as given, so callers must pass a short name. Returns null for an
// unregistered class; otherwise the caller takes ownership of the new control.
ContentControl* ContentViewBuilder::CreateControl(const QString& className) const
{
    const auto it = _ContentControls.constFind(className);
    return it == _ContentControls.constEnd() ? nullptr : (*it)();
}

ContentView* ContentViewBuilder::CreateContentView(const Util::XmlElement& content) const
{
    auto view = std::make_unique<ContentView>(content);
    view->SetContentEventHandler(_ContentEventHandler);

    // A missing "contentId" reads as 0 (the empty text).
    const double contentId = numberAttribute(content, "contentId");
    view->SetContentId(contentId);
    double parentId = -1;
    if (content.HasAttribute("parentId")) {
        parentId = numberAttribute(content, "parentId");
        view->SetParentContentId(parentId);
    }

    ShareContent share;
    share.FacebookEnabled = ContentControl::AttributeIsTrue(content, "showFacebook");
    share.TwitterEnabled = ContentControl::AttributeIsTrue(content, "showTwitter");
    share.EmailEnabled = ContentControl::AttributeIsTrue(content, "showEmail");

    // The title bar is placed first and initialised afterwards, with the root element itself.
    const QString titleBarClass = TITLEBAR_ELEMENT + CONTROL_SUFFIX;
    std::unique_ptr<ContentControl> titleBar(CreateControl(titleBarClass));
    if (!titleBar) titleBar = std::make_unique<TitleBarControl>(); // every screen has one
    ContentControl* titleBarControl = titleBar.get();
    view->SetTitlebarControl(titleBar.release());
    titleBarControl->InitializeContentControl(content, _ContentEventHandler);

    bool shareTextTaken = false;
    for (const Util::XmlElement& child : content.Children()) {
        if (!isActive(child)) {
            skip(*view, child.Name(), SKIPPED_INACTIVE);
            continue;
        }
        std::unique_ptr<ContentControl> control(CreateControl(child.Name() + CONTROL_SUFFIX));
        if (!control) {
            skip(*view, child.Name(), SKIPPED_UNKNOWN);
            continue;
        }
        if (tooDeep(child)) {
            skip(*view, child.Name(), SKIPPED_TOO_DEEP);
            continue;
        }
        placeControl(control.get());
        control->SetCurrentContentId(contentId);
        control->SetParentContentId(parentId);
        control->InitializeContentControl(child, _ContentEventHandler);
        ContentControl* added = control.release();
        view->AddContentControl(added);

        if (!shareTextTaken && share.AnyEnabled() && child.Name() == TEXT_ELEMENT) {
            shareTextTaken = true;
            if (child.HasAttribute("header")) share.Title = child.Attribute("header");
            const QString text = ContentControl::OwnText(child);
            // Shared as plain text whatever its form: networks and mail bodies show no markup.
            if (ContentControl::AttributeIsTrue(child, "isTLF"))
                share.Description = Util::TextUtil::ConvertMarkupToPlainText(text);
            else if (ContentControl::AttributeIsTrue(child, "isHTML"))
                share.Description = QTextDocumentFragment::fromHtml(text).toPlainText();
            else
                share.Description = text;
        }
    }

    // The share bar comes last, created only once its class exists.
    if (share.AnyEnabled()) {
        std::unique_ptr<ContentControl> bar(CreateControl(SHAREBAR_CLASS));
        if (auto* shareBar = dynamic_cast<IShareBar*>(bar.get())) {
            shareBar->SetShareContent(share);
            placeControl(bar.get());
            bar->SetParentContentId(parentId);
            bar->InitializeContentControl({}, _ContentEventHandler);
            view->AddContentControl(bar.release());
        }
    }
    view->ContentContainer()->Relayout();
    return view.release();
}

// The new element takes id, title and icon from the main content and only the children from the
// sub-content, whose own root attributes are not carried over. Content id and parent id are the
// same: for a main content with id 12, both are 12.
ContentView* ContentViewBuilder::CreateSubContentView(const Util::XmlElement& mainContent,
                                                      const Util::XmlElement& subContent) const
{
    const QString id = Util::NumberText::Format(numberAttribute(mainContent, "contentId"));
    Util::XmlElement content = Util::XmlElement::Create(CONTENT_ELEMENT);
    content.SetAttribute("contentId", id);
    content.SetAttribute("parentId", id);
    content.SetAttribute("title", mainContent.Attribute("title"));
    content.SetAttribute("icon", mainContent.Attribute("icon"));
    // Copies are appended, so the caller's sub-content keeps its children.
    for (const Util::XmlElement& child : subContent.Children())
        content.AppendCopy(child);
    return CreateContentView(content);
}

} // namespace Tavlo::Viewer
