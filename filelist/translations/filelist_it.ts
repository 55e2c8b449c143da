<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>TFileList</name>
    <message>
        <location filename="../FileListTypes.cpp" line="11"/>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="11"/>
        <source>Size</source>
        <translation>Dimensioni</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="12"/>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="12"/>
        <source>Modified</source>
        <translation>Modificato</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="13"/>
        <source>Created</source>
        <translation>Creato</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="13"/>
        <source>Last Access</source>
        <translation>Ultimo accesso</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="14"/>
        <source>Attributes</source>
        <translation>Attributi</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="14"/>
        <source>Dos Name</source>
        <translation>Nome Dos</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="15"/>
        <source>Dos Ext</source>
        <translation>Est. Dos</translation>
    </message>
    <message>
        <location filename="../FileListTypes.cpp" line="15"/>
        <source>Path</source>
        <translation>Cartella</translation>
    </message>
</context>
</TS>
