import QtQuick
import Tavlo.Viewer

// A coupon ticket: the left part opens the coupon, the right part redeems it. A used coupon is
// dimmed and its right part reads "Eingelöst" and does nothing.
Item {
    id: skin
    implicitHeight: Math.max(84, button.implicitHeight)

    CouponListButton {
        id: button
        objectName: "button"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: btnValidate.left
                  leftMargin: 12; topMargin: 5; bottomMargin: 5 }
        opacity: hostComponent.isUsed ? 0.6 : 1
        text: hostComponent.text
        text2: hostComponent.text2
        info: hostComponent.info
        iconData: hostComponent.iconData
        iconURL: hostComponent.iconURL
        isNavigationEnabled: hostComponent.isNavigationEnabled
        Accessible.role: Accessible.Button
        Accessible.name: hostComponent.text
    }
    CouponValidateButton {
        id: btnValidate
        objectName: "btnValidate"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom
                  rightMargin: 12; topMargin: 5; bottomMargin: 5 }
        width: 96
        enabled: !hostComponent.isUsed && !hostComponent.isSubmitting
        label: hostComponent.isUsed ? "Eingelöst" : "Einlösen"
        onClicked: hostComponent.ValidateButtonClick()
        Accessible.role: Accessible.Button
        Accessible.name: label + " " + hostComponent.text
    }
}
