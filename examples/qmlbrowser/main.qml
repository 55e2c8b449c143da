import QtQuick
import FileList

Window {
    id: window
    width: 720
    height: 480
    visible: !listOnly
    title: files.directory + (files.status === DirectoryModel.Error ? " - " + files.errorString : "")

    DirectoryModel {
        id: files
        directory: startFolder
        // Sorted by name, folders first (the defaults); rows follow the disk.
        onStatusChanged: {
            if (!listOnly || status === DirectoryModel.Loading)
                return
            if (status === DirectoryModel.Error)
                output.print(errorString)
            for (let i = 0; i < count; ++i)
                output.print(get(i, "name") + (get(i, "isDirectory") ? "/" : ""))
            Qt.exit(status === DirectoryModel.Error ? 1 : 0)
        }
    }

    Row {
        id: header
        height: 24
        Repeater {
            model: [["Name", DirectoryModel.NameColumn, 320], ["Size", DirectoryModel.SizeColumn, 100],
                    ["Type", DirectoryModel.TypeColumn, 180], ["Modified", DirectoryModel.ModifiedColumn, 120]]
            Text {
                width: modelData[2]
                text: modelData[0] + (files.sortColumn === modelData[1]
                                      ? (files.sortOrder === Qt.AscendingOrder ? " ▲" : " ▼") : "")
                font.bold: true
                MouseArea {
                    anchors.fill: parent
                    onClicked: files.sort(modelData[1], files.sortColumn === modelData[1]
                                          && files.sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder
                                                                                   : Qt.AscendingOrder)
                }
            }
        }
    }

    ListView {
        id: rows
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: files
        delegate: Text {
            // Roles by name.
            text: (isDirectory ? name + "/" : name) + "    " + typeName + "    " + size
            width: rows.width
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: if (isDirectory) files.directory = filePath
            }
        }
    }
}
