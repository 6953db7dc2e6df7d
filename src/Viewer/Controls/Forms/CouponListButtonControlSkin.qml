import QtQuick
import Tavlo.Viewer

// A coupon ticket: the left part opens the coupon, the right part redeems it. A used coupon is
// dimmed and its right part says so and does nothing.
Item {
    id: skin
    property CouponListButtonControl hostComponent
    property AppStrings appStrings
    implicitHeight: Math.max(84, button.implicitHeight)

    CouponListButton {
        id: button
        objectName: "button"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: btnValidate.left
                  leftMargin: 12; topMargin: 5; bottomMargin: 5 }
        opacity: skin.hostComponent.isUsed ? 0.6 : 1
        text: skin.hostComponent.text
        text2: skin.hostComponent.text2
        info: skin.hostComponent.info
        iconData: skin.hostComponent.iconData
        iconURL: skin.hostComponent.iconURL
        isNavigationEnabled: skin.hostComponent.isNavigationEnabled
        Accessible.role: Accessible.Button
        Accessible.name: skin.hostComponent.text
    }
    CouponValidateButton {
        id: btnValidate
        objectName: "btnValidate"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom
                  rightMargin: 12; topMargin: 5; bottomMargin: 5 }
        width: 96
        enabled: !skin.hostComponent.isUsed && !skin.hostComponent.isSubmitting
        label: skin.hostComponent.isUsed ? skin.appStrings.GetString("Label_Coupon_Redeemed") : skin.appStrings.GetString("Label_Coupon_Redeem")
        onClicked: skin.hostComponent.ValidateButtonClick()
        Accessible.role: Accessible.Button
        Accessible.name: label + " " + skin.hostComponent.text
    }
}
