#pragma once
// Edits hold only text the tables can store: as a character is typed, pasted, dropped or
// composed, one that CP1252 lacks becomes its nearest letter (core::toStorableText), so the user
// sees at once what will be stored; one without such a letter (CJK, emoji) is not taken, with
// the beep of a full field. Every edit kind of the library and the grid's cell editors get it.

class QWidget;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;

namespace kb::gui {

// A line edit with a validator of its own (a number or date cell) keeps that one: it takes
// ASCII only.
void keepStorable(QLineEdit* edit);
// The edit part of an editable combo box (again after each setEditable(true)).
void keepStorable(QComboBox* combo);
void keepStorable(QPlainTextEdit* edit);
// Whichever of the above the widget is; other widgets are left as they are.
void keepStorable(QWidget* editor);

}  // namespace kb::gui
