// The `dialog` function: where the form puts its fields, how the Lua table is read, the OK rule,
// and what the script gets back; the form is answered through the scripted ui.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "scripting/CDialogForm.h"
#include "scripting/dialog_layout.h"
#include "scripting/script_runner.h"
#include "tests/support/scripted_ui.h"

namespace {

// Six items in one column make a client area of 219 x 184: 7 + 80 + 5 + 120 + 7 across, and 7 +
// six rows of 25 + a 20 px button row + 7 down; with the frame that is 235 x 223, wider than tall,
// so one column stays. Seven in one column would be 235 x 248, so a second column is added.
TEST(DialogLayout, ColumnsAreAddedWhileTheFormIsNotWiderThanTall) {
  // At 96 DPI with a frame of 16 x 39 px.
  const dialog_layout six(6, 96, 96, 16, 39);
  EXPECT_EQ(six.columns(), 1);
  EXPECT_EQ(six.window_size(), QSize(235, 223));
  const dialog_layout seven(7, 96, 96, 16, 39);
  EXPECT_EQ(seven.columns(), 2);
  EXPECT_EQ(seven.window_size(), QSize(460, 173));
  // Four items in the first column, three in the second.
  EXPECT_EQ(seven.label_rect(3), QRect(7, 82, 80, 20));
  // The second column starts 20 px after the first column's controls end at 212, and its control
  // follows its label by 5 px: 232 + 80 + 5 = 317.
  EXPECT_EQ(seven.label_rect(4), QRect(232, 7, 80, 20));
  EXPECT_EQ(seven.control_rect(4), QRect(317, 7, 120, 20));
  EXPECT_EQ(seven.label_rect(6), QRect(232, 57, 80, 20));
  const dialog_layout none(0, 96, 96, 16, 39);
  EXPECT_EQ(none.columns(), 1);
  // With no items only the margins and the button row remain: 7 + 20 + 7 = 34 tall inside, 73 with
  // the frame.
  EXPECT_EQ(none.window_size(), QSize(235, 73));
  // Buttons sit at the right of the given client size: Cancel ends 7 px from the right edge at 212
  // and OK ends 7 px before Cancel.
  EXPECT_EQ(none.ok_rect(QSize(219, 34)), QRect(85, 7, 60, 20));
  EXPECT_EQ(none.cancel_rect(QSize(219, 34)), QRect(152, 7, 60, 20));
}

TEST(DialogLayout, DistancesFollowTheScreenDpi) {
  // Widths follow the first DPI (144/96 = 1.5, so 80 becomes 120, 60 becomes 90 and 7 becomes
  // 10.5) and heights the second (120/96 = 1.25, so 20 becomes 25 and a gap of 5 becomes 6.25,
  // kept as 6).
  const dialog_layout layout(1, 144, 120);
  EXPECT_EQ(layout.margin, 11);  // 10.5 rounds up
  EXPECT_EQ(layout.label_width, 120);
  EXPECT_EQ(layout.control_width, 180);
  EXPECT_EQ(layout.row_height, 25);
  EXPECT_EQ(layout.row_gap, 6);
  EXPECT_EQ(layout.button_width, 90);
  // Many items spread over many columns, and every item gets a place inside the form.
  const dialog_layout wide(40, 96, 96);
  EXPECT_GT(wide.columns(), 1);
  EXPECT_LT(wide.window_size().height(), wide.window_size().width());
  // Every control rectangle must lie within the window size, so no column spills past the form's
  // right edge.
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(QRect(QPoint(0, 0), wide.window_size()).contains(wide.control_rect(i))) << i;
}

struct expansion {
  int status;
  std::string text;
};

// Runs a template with no parent widget and returns its output on success or the runner's error
// text on failure.
expansion expand(const std::string& text) {
  script_runner& runner = script_runner::instance();
  std::string result;
  const int status = runner.expand_template(nullptr, text, result);
  return {status, status == 0 ? result : runner.error};
}

CDialogForm& form_of(QDialog& dialog) {
  // The modal dialog the scripted ui passes in must be the form the dialog function builds.
  auto* form = dynamic_cast<CDialogForm*>(&dialog);
  EXPECT_NE(form, nullptr);
  return *form;
}

// OK is looked up by the object name the form gives it.
QPushButton* ok_button(QDialog& dialog) { return dialog.findChild<QPushButton*>("id_1"); }

TEST(ScriptDialog, WrongArgumentsRaiseTheirErrors) {
  test_support::scripted_ui ui;
  for (const char* call : {"dialog()", "dialog({}, {})"}) {
    // No argument and two arguments share one message; a single non-table argument gets Lua's own
    // argument error instead.
    const expansion got = expand(std::string("<% ") + call + " %>");
    EXPECT_EQ(got.status, -1);
    EXPECT_NE(got.text.find("dialog function require one table parameter!"), std::string::npos) << got.text;
  }
  const expansion text_argument = expand("<% dialog('x') %>");
  EXPECT_NE(text_argument.text.find("bad argument #1 to 'dialog' (table expected, got string)"), std::string::npos)
      << text_argument.text;
  // A table without items fails when its length is taken, and a non-table entry when it is
  // indexed; none of these reaches the ui.
  const expansion no_items = expand("<% dialog{title = 't'} %>");
  EXPECT_NE(no_items.text.find("attempt to get length of a nil value"), std::string::npos) << no_items.text;
  const expansion bad_entry = expand("<% dialog{items = {5}} %>");
  EXPECT_EQ(bad_entry.status, -1);
  EXPECT_NE(bad_entry.text.find("attempt to index a number value"), std::string::npos) << bad_entry.text;
  EXPECT_EQ(ui.interactions().size(), 0u);
}

TEST(ScriptDialog, EmptyFormHasOnlyOkAndCancel) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Empty");
    EXPECT_TRUE(form_of(dialog).controls().empty());
    EXPECT_TRUE(dialog.findChildren<QLabel*>().isEmpty());
    ASSERT_NE(ok_button(dialog), nullptr);
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
    QTest::mouseClick(ok_button(dialog), Qt::LeftButton);
  });
  // The script counts the globals before and after the form: an empty form returns true and sets
  // no global, so the count ends at 0.
  EXPECT_EQ(expand("<% local n = 0 for k in pairs(_G) do n = n + 1 end"
                   " nprint(tostring(dialog{title = 'Empty', items = {}})) for k in pairs(_G) do n = n - 1 end"
                   " nprint(' ', n) %>")
                .text,
            "true 0");
}

TEST(ScriptDialog, FieldsAreReadInOrderAndOddEntriesLeftOut) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) {
    CDialogForm& form = form_of(dialog);
    // Of the eight entries five become controls: 'Edit' (the case differs), an entry without id
    // and one whose id is a table are left out, with no label made for them.
    ASSERT_EQ(form.controls().size(), 5u);
    QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(labels[0]->text(), "Host");
    // A number label is shown as its text; an entry without a label gets an empty one.
    EXPECT_EQ(labels[1]->text(), "12");
    EXPECT_EQ(labels[2]->text(), "");
    auto* edit = qobject_cast<QLineEdit*>(form.controls()[0]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "  router  ");
    auto* dropdown = qobject_cast<QComboBox*>(form.controls()[1]);
    ASSERT_NE(dropdown, nullptr);
    EXPECT_TRUE(dropdown->isEditable());
    EXPECT_EQ(dropdown->count(), 3);  // the table entry among the options is skipped
    EXPECT_EQ(dropdown->currentIndex(), 2);  // the last option equal to the default
    auto* droplist = qobject_cast<QComboBox*>(form.controls()[2]);
    ASSERT_NE(droplist, nullptr);
    EXPECT_FALSE(droplist->isEditable());
    EXPECT_EQ(droplist->currentText(), "a");  // the default is not an option: the first one
    auto* empty = qobject_cast<QComboBox*>(form.controls()[3]);
    ASSERT_NE(empty, nullptr);
    // A droplist with no options has nothing selected, and its stored value is the empty string
    // printed for none.
    EXPECT_EQ(empty->currentIndex(), -1);
    auto* numbered = qobject_cast<QLineEdit*>(form.controls()[4]);
    ASSERT_NE(numbered, nullptr);
    // The entry with id 3 stores its value under the string key '3', which the script reads as
    // _G['3'].
    numbered->setText("x");
    QTest::mouseClick(ok_button(dialog), Qt::LeftButton);
  });
  const expansion got = expand(
      "<% local r = dialog{title = 7, items = {"
      "  {id = 'host', type = 'edit', label = 'Host', default = '  router  '},"
      "  {id = 'speed', type = 'dropdown', label = 12, options = {'1', {}, '2', '1'}, default = '1'},"
      "  {id = 'kind', type = 'droplist', options = {'a', 'b'}, default = 'c'},"
      "  {id = 'capital', type = 'Edit'},"
      "  {type = 'edit'},"
      "  {id = {}, type = 'edit'},"
      "  {id = 'none', type = 'droplist'},"
      "  {id = 3, type = 'edit', label = true}}}"
      " print(r, host, speed, kind, capital, none, _G['3']) %>");
  // capital prints nil because a skipped entry sets no global; the number title 7 did not stop the
  // form from being shown.
  EXPECT_EQ(got.status, 0) << got.text;
  // Values are stored trimmed; a one-character entry whole.
  EXPECT_EQ(got.text, "true\trouter\t1\ta\tnil\t\tx\n");
  ASSERT_EQ(ui.interactions().size(), 1u);
}

TEST(ScriptDialog, RequiredFieldKeepsOkDisabledWhileBlank) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) {
    CDialogForm& form = form_of(dialog);
    auto* required = qobject_cast<QLineEdit*>(form.controls()[0]);
    ASSERT_NE(required, nullptr);
    // Entries whose require is 1 or true are required and require = false is not; OK stays
    // disabled until every required field holds more than blanks.
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    QTest::keyClicks(required, "   ");
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    QTest::keyClick(required, Qt::Key_Return);  // the default button is disabled: nothing happens
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClicks(required, "n ");
    EXPECT_FALSE(ok_button(dialog)->isEnabled());  // the combo box is required too
    auto* choice = qobject_cast<QComboBox*>(form.controls()[1]);
    choice->setEditText("b");
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
    // Blanks count as empty in the combo box's edit text as well.
    choice->setEditText(" ");
    EXPECT_FALSE(ok_button(dialog)->isEnabled());
    QTest::keyClicks(choice, "b");
    EXPECT_TRUE(ok_button(dialog)->isEnabled());
    // Return now presses the enabled OK; 'n' is stored trimmed from '   n '.
    QTest::keyClick(required, Qt::Key_Return);
  });
  EXPECT_EQ(expand("<% print(dialog{items = {{id = 'name', type = 'edit', require = 1},"
                   " {id = 'c', type = 'dropdown', require = true}, {id = 'free', type = 'edit', require = false}}},"
                   " name, c, free) %>")
                .text,
            "true\tn\tb\t\n");
}

TEST(ScriptDialog, CancelReturnsFalseAndSetsNothing) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) {
    qobject_cast<QLineEdit*>(form_of(dialog).controls()[0])->setText("typed");
    // Rejecting makes dialog return false and leaves name as it was, although the field was
    // edited.
    dialog.reject();
  });
  EXPECT_EQ(expand("<% name = 'kept' print(dialog{items = {{id = 'name', type = 'edit'}}}, name) %>").text,
            "false\tkept\n");
}

TEST(ScriptDialog, LaterItemWithTheSameIdWins) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) { QTest::mouseClick(ok_button(dialog), Qt::LeftButton); });
  // Values are stored in item order, so the later item's value overwrites the earlier one's.
  EXPECT_EQ(expand("<% dialog{items = {{id = 'v', type = 'edit', default = 'first'},"
                   " {id = 'v', type = 'edit', default = 'second'}}} nprint(v) %>")
                .text,
            "second");
}

TEST(ScriptDialog, ErrorWhileStoringTheValuesFailsTheExpansion) {
  test_support::scripted_ui ui;
  ui.expect_modal([](QDialog& dialog) { QTest::mouseClick(ok_button(dialog), Qt::LeftButton); });
  // The metatable makes every new global raise 'read only' at level 0, so the error has no
  // position; the failure while storing fails the whole expansion with that text.
  const expansion got = expand(
      "<% setmetatable(_G, {__newindex = function() error('read only', 0) end})"
      " dialog{items = {{id = 'v', type = 'edit'}}} %>");
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(got.text, "read only");
}

// A form past its bounds on items or options (all its combo boxes together) fails with an error
// naming the bound before any widget is made, so nothing is shown, also when a short script names
// one item or one option table a great many times.
struct oversized_form {
  const char* name;
  const char* script;
  const char* error;
};

// Names the case in gtest's messages instead of the struct's raw bytes.
void PrintTo(const oversized_form& form, std::ostream* out) { *out << form.name; }

class OversizedForm : public ::testing::TestWithParam<oversized_form> {};

TEST_P(OversizedForm, FailsBeforeAnythingIsShown) {
  test_support::scripted_ui ui;
  const expansion got = expand(std::string("<% ") + GetParam().script + " %>");
  EXPECT_EQ(got.status, -1);
  EXPECT_NE(got.text.find(GetParam().error), std::string::npos) << got.text;
  EXPECT_TRUE(ui.interactions().empty());
}

const char* const too_many_items = "dialog: a form holds at most 2000 items";
const char* const too_many_options = "dialog: a form holds at most 100000 options";

// Worked counts: 2001 edits exceed 2000 besides the skipped entry; 100001 numbers plus one table
// entry exceed the option bound; two lists of 50001 options make 100002 together, over 100000
// though either alone fits.
INSTANTIATE_TEST_SUITE_P(
    ScriptDialog, OversizedForm,
    ::testing::Values(
        oversized_form{"OneItemTooMany",
                       "local items = {{id = 'skipped'}} for i = 1, 2001 do items[#items + 1] = {id = 'f' .. i,"
                       " type = 'edit'} end dialog{items = items}",
                       too_many_items},
        oversized_form{"OneItemNamedThreeHundredThousandTimes",
                       "local e, t = {id = 'a', type = 'edit'}, {} for i = 1, 3e5 do t[i] = e end dialog{items = t}",
                       too_many_items},
        oversized_form{"OneOptionTooMany",
                       "local o = {{}} for i = 1, 100001 do o[#o + 1] = i end"
                       " dialog{items = {{id = 'a', type = 'droplist', options = o}}}",
                       too_many_options},
        oversized_form{"OptionsOfSeveralItemsTogether",
                       "local o = {} for i = 1, 50001 do o[i] = i end dialog{items = {{id = 'a', type = 'droplist',"
                       " options = o}, {id = 'b', type = 'dropdown', options = o}}}",
                       too_many_options},
        oversized_form{"TwoMillionOptions",
                       "local o = {} for i = 1, 2e6 do o[i] = 'x' end"
                       " dialog{items = {{id = 'a', type = 'droplist', options = o}}}",
                       too_many_options}),
    [](const ::testing::TestParamInfo<oversized_form>& info) { return std::string(info.param.name); });

TEST(ScriptDialog, FormIsOwnedByTheRunnersParentAndRefusesANestedExpansion) {
  test_support::scripted_ui ui;
  QWidget owner;
  ui.expect_modal([&](QDialog& dialog) {
    EXPECT_EQ(dialog.parentWidget(), &owner);
    std::string nested = "untouched";
    // While the form is open the runner refuses a second expansion with -1, leaves its output
    // string unchanged and sets the error text.
    EXPECT_EQ(script_runner::instance().expand_template(&owner, "<% nprint(1) %>", nested), -1);
    EXPECT_EQ(nested, "untouched");
    EXPECT_EQ(script_runner::instance().error, "another script is still running");
    QTest::mouseClick(ok_button(dialog), Qt::LeftButton);
  });
  std::string result;
  // After OK the outer expansion resumes, and the literal after the block follows the printed
  // result.
  EXPECT_EQ(script_runner::instance().expand_template(&owner, "<% nprint(dialog{items = {}}) %>!", result), 0);
  EXPECT_EQ(result, "true!");
}

}  // namespace
