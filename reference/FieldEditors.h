// The field editors of the stored texts, without their widgets: the
// chemicals, concepts and chemists editors (a record chosen by its name from
// a filtered name list; a save updates the named row or inserts a new one)
// and the element editor (the element the main window shows; a save only
// updates). The text of a field lives in the editor's document (an HtmlPane
// in design mode) from the load to the save.
#pragma once

#include "reference/db/DataModule.h"

#include <string>
#include <vector>

namespace tesmora::reference {

// The body of an editor's document. A save stores its HTML with the
// characters that code page 936 cannot hold as character references.
class EditorDocument {
public:
    virtual ~EditorDocument() = default;
    virtual void PutBodyInnerHtml(const std::string& html) = 0;
    virtual std::string BodyInnerHtml() const = 0;
};

// One item of an editor's field list and the column behind it; `maxChars`
// is the column's width (0: a long text).
struct EditorField {
    const char* item;
    const char* column;
    size_t maxChars;
};

enum class EditorKind { Chemicals, Concepts, Chemists };

// The name box holds at most this many bytes of code page 936.
inline constexpr size_t kNameBoxBytes = 80;

// TChemModiFrame, TConceptModiFrame and TchemicModiFrame.
class FieldEditorModel {
public:
    explicit FieldEditorModel(EditorKind kind);
    EditorKind kind() const { return kind_; }

    // "药品名称", "可选药品", "可选内容条目" and the others' captions.
    const char* Label1Caption() const;
    const char* Label2Caption() const;
    const char* Label3Caption() const;
    // The field list; the concepts editor has none and always edits
    // `conceptcontent`.
    bool HasFieldList() const { return kind_ != EditorKind::Concepts; }
    const std::vector<EditorField>& Fields() const;

    std::string edit1;              // the name box
    std::vector<std::string> items; // the name list
    int fieldIndex = -1;            // the selected field-list item, -1 none
    bool Loading = false;
    bool FilterEnabled = true;

    // Lists the names that begin with `filter` (as typed: "%" and "_" are
    // no wildcards), in the name lists' order.
    void FillNameList(db::Connection& db, const std::string& filter);
    // The name box's text changed: the list follows it while FilterEnabled.
    void Edit1Change(db::Connection& db, const std::string& text);
    // A click on name `index`: the name goes into the box without narrowing
    // the list, and the field is loaded.
    void ListBox1Click(db::Connection& db, EditorDocument& doc, int index);
    // A click on field `index`: loads it.
    void ListBox2Click(db::Connection& db, EditorDocument& doc, int index);
    // The column of the selected field ("" when none is selected).
    std::string FieldColumnOfItem() const;
    // Loads the selected field of the named record into the document; an
    // empty name list clears it. Nothing happens while a load runs.
    void LoadFieldValue(db::Connection& db, EditorDocument& doc);
    // SpeedButton4Click: writes the document's HTML into the selected field
    // of the named record, inserting the record when the name is not in the
    // list (letter case aside). True when it was written.
    bool Save(db::Connection& db, const EditorDocument& doc);

private:
    EditorKind kind_;
};

// TEleModiFrame: edits the texts of the element the main window shows.
class EleModiModel {
public:
    // "元素发现人" → `finder` … "元素辅助资料" → `excontent`.
    static const std::vector<EditorField>& Fields();

    int editelenum = 0;  // the element edited, 0 none
    int fieldIndex = -1; // the selected field-list item
    std::string header;  // "第n号元素" and the element's name

    // Makes element n the one edited (nothing when it already is): the
    // header, then the selected field loaded again.
    void EditElement(db::Connection& db, EditorDocument& doc, int n);
    void LoadSelectedField(db::Connection& db, EditorDocument& doc);
    void LoadFieldValue(db::Connection& db, EditorDocument& doc, const std::string& column);
    // SpeedButton4Click: true when the field was written.
    bool Save(db::Connection& db, const EditorDocument& doc);
};

// The element editor's update: its parameter is named after the column.
std::string ElementUpdateSql(const std::string& column);

} // namespace tesmora::reference
