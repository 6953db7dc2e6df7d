import QtQuick
import Tavlo.Viewer

// The city, today's weather on a card with a large icon, and one forecast day between the paging
// buttons; a horizontal swipe pages too. Without data: the city and a word with a retry button.
Item {
    id: skin
    property WeatherControl hostComponent
    property AppSettings appSettings
    implicitHeight: column.implicitHeight + 2 * column.y

    readonly property color textColor: skin.appSettings ? skin.appSettings.fontQColor : "#ffffff"
    readonly property string family: skin.appSettings ? skin.appSettings.fontFamily : "Arial"
    readonly property color cardColor: skin.appSettings ? skin.appSettings.titleButtonBGQColor : "#3863e6"

    DragHandler {
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: skin.hostComponent.SwipeEnded(active, translation.x)
    }

    Column {
        id: column
        x: 16
        y: 14
        width: skin.width - 2 * x
        spacing: 14

        Text {
            id: labelCity
            objectName: "labelCity"
            width: parent.width
            text: skin.hostComponent.City
            visible: text !== ""
            color: skin.textColor
            font.family: skin.family
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        UnavailablePanel {
            objectName: "unavailablePanel"
            width: parent.width
            visible: skin.hostComponent.isUnavailable
            text: skin.hostComponent.unavailableText
            retryText: skin.hostComponent.retryText
            textColor: skin.textColor
            fontFamily: skin.family
            onRetry: skin.hostComponent.Retry()
        }

        // Today
        Rectangle {
            id: cardCurrent
            objectName: "cardCurrent"
            width: parent.width
            height: currentRow.height + 24
            radius: 14
            color: Qt.rgba(skin.cardColor.r, skin.cardColor.g, skin.cardColor.b, 0.55)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.25)
            visible: skin.hostComponent.Current !== null

            Row {
                id: currentRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                Image {
                    id: iconCurrent
                    objectName: "iconCurrent"
                    width: 112
                    height: 112
                    sourceSize.width: Math.round(width * skin.hostComponent.iconPixelScale)
                    sourceSize.height: Math.round(height * skin.hostComponent.iconPixelScale)
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: skin.hostComponent.Current ? skin.hostComponent.Current.Condition : ""
                }
                Column {
                    width: parent.width - iconCurrent.width - parent.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Text {
                        objectName: "labelCurrentDay"
                        width: parent.width
                        text: skin.hostComponent.Current ? skin.hostComponent.Current.DayOfWeek + "  " + skin.hostComponent.Current.Date : ""
                        color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.85)
                        font.family: skin.family
                        font.pixelSize: 15
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "labelCurrentTemp"
                        width: parent.width
                        text: skin.hostComponent.Current ? skin.hostComponent.Current.Temp : ""
                        color: skin.textColor
                        font.family: skin.family
                        font.pixelSize: 38
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "labelCurrentCondition"
                        width: parent.width
                        text: skin.hostComponent.Current ? skin.hostComponent.Current.Condition : ""
                        color: skin.textColor
                        font.family: skin.family
                        font.pixelSize: 18
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "labelCurrentHumidity"
                        width: parent.width
                        visible: text !== ""
                        text: skin.hostComponent.Current ? skin.hostComponent.Current.Humidity : ""
                        color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.85)
                        font.family: skin.family
                        font.pixelSize: 15
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        objectName: "labelCurrentWind"
                        width: parent.width
                        text: skin.hostComponent.Current ? (skin.hostComponent.Current.WindSpeed + " " + skin.hostComponent.Current.WindDirection).trim() : ""
                        visible: text !== ""
                        color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.85)
                        font.family: skin.family
                        font.pixelSize: 15
                        elide: Text.ElideRight
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        // One forecast day between the paging buttons
        Rectangle {
            id: cardForecast
            objectName: "cardForecast"
            width: parent.width
            height: forecastColumn.height + 24
            radius: 14
            color: Qt.rgba(0, 0, 0, 0.28)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.2)
            visible: skin.hostComponent.Forecast !== null

            IconButton {
                id: iconLeft
                objectName: "iconLeft"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                width: 48
                height: 48
                Accessible.role: Accessible.Button
                Accessible.name: skin.hostComponent.previousDayName
                Component.onCompleted: skin.hostComponent.ConnectIconButtons(iconLeft, iconRight)
            }
            Column {
                id: forecastColumn
                anchors { left: iconLeft.right; right: iconRight.left; leftMargin: 6; rightMargin: 6 }
                y: 12
                spacing: 4
                Text {
                    objectName: "labelForecastDay"
                    width: parent.width
                    text: skin.hostComponent.Forecast ? skin.hostComponent.Forecast.DayOfWeek : ""
                    color: skin.textColor
                    font.family: skin.family
                    font.pixelSize: 20
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "labelForecastDate"
                    width: parent.width
                    text: skin.hostComponent.Forecast ? skin.hostComponent.Forecast.Date : ""
                    color: Qt.rgba(skin.textColor.r, skin.textColor.g, skin.textColor.b, skin.textColor.a * 0.85)
                    font.family: skin.family
                    font.pixelSize: 15
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Image {
                    id: iconForecast
                    objectName: "iconForecast"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 88
                    height: 88
                    sourceSize.width: Math.round(width * skin.hostComponent.iconPixelScale)
                    sourceSize.height: Math.round(height * skin.hostComponent.iconPixelScale)
                    fillMode: Image.PreserveAspectFit
                    Accessible.role: Accessible.Graphic
                    Accessible.name: skin.hostComponent.Forecast ? skin.hostComponent.Forecast.Condition : ""
                }
                Text {
                    objectName: "labelForecastCondition"
                    width: parent.width
                    text: skin.hostComponent.Forecast ? skin.hostComponent.Forecast.Condition : ""
                    color: skin.textColor
                    font.family: skin.family
                    font.pixelSize: 17
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "labelForecastTemp"
                    width: parent.width
                    text: skin.hostComponent.Forecast ? skin.hostComponent.Forecast.TempLow + "  /  " + skin.hostComponent.Forecast.TempHigh : ""
                    color: skin.textColor
                    font.family: skin.family
                    font.pixelSize: 22
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            IconButton {
                id: iconRight
                objectName: "iconRight"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                width: 48
                height: 48
                Accessible.role: Accessible.Button
                Accessible.name: skin.hostComponent.nextDayName
            }
        }
    }
}
