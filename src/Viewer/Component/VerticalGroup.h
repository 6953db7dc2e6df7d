#pragma once
// VerticalGroup: stacks its child items top to bottom with no gap, each at the group's full width
// and its own implicit height; a child marked to fill takes FillHeight instead. The group's implicit
// height is the sum, so a scroller can follow it.
#include <QQuickItem>

namespace Tavlo::Viewer {

class VerticalGroup : public QQuickItem
{
    Q_OBJECT

public:
    explicit VerticalGroup(QQuickItem* parent = nullptr);

    // The height given to children for which FillsHeight answers true.
    double FillHeight() const { return _FillHeight; }
    void SetFillHeight(double height);
    // Which children fill; by default none.
    void SetFillsHeight(std::function<bool(QQuickItem*)> fills);

    // Lays the children out now instead of before the next frame.
    void Relayout();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    double _FillHeight = 0;
    std::function<bool(QQuickItem*)> _FillsHeight;
    bool _InLayout = false;
};

} // namespace Tavlo::Viewer
