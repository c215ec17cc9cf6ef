// The settings boxes and lists of the automotive window: what each entry stores and shows, the refused
// entries and their messages, Enter and the focus, and a record saved after entries that reads back.
#include "autotest.h"

#include <cmath>
#include <optional>

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

model::TestSettings& settings() { return store().AutoSettings; }

struct EntryCase {
    const char* name;  // what the case shows
    const char* box;
    const char* typed;
    const char* shown;  // the box afterwards
    std::function<double()> field;
    std::optional<double> stored;  // the field afterwards; none: unchanged
    const char* message = nullptr;
};

}  // namespace

TEST_F(AutomotiveWindowTest, automotive_SettingsBoxes) {
    VurizorMainUi& w = open();
    settings().TestLevel = 30;
    auto s = [](auto member) { return [member] { return double(settings().*member); }; };
    const std::vector<EntryCase> cases = {
        {"a decimal comma", "tbCW", "12,5", "12.500", s(&model::TestSettings::CWFreq), 12.5},
        {"CW below 1 MHz reverts", "tbCW", "0.5", "12.500", s(&model::TestSettings::CWFreq), {}},
        {"letters in the dwell revert", "tbDwell", "abc", "1000", s(&model::TestSettings::Dwell), {}},
        {"a dwell", "tbDwell", "2500", "2500", s(&model::TestSettings::Dwell), 2500},
        {"the longest dwell", "tbDwell", "1000000", "1000000", s(&model::TestSettings::Dwell), 1e6},
        {"a second dwell too long", "tbDwell2Step", "20000", "1000", s(&model::TestSettings::Dwell2Step), {}},
        {"letters in the attenuator stay", "tbAtt", "abc", "abc", s(&model::TestSettings::Attenuation), {}},
        {"the attenuator keeps its decimals", "tbAtt", "12.6", "13", s(&model::TestSettings::Attenuation), 12.6f},
        {"the power-meter attenuator is whole dB", "tbPMAtt", "12.4", "12",
         [] { return double(settings().PmAttenuation); }, 12},
        {"81 dB stays typed", "tbPMAtt", "81", "81", [] { return double(settings().PmAttenuation); }, {}},
        {"letters stay typed", "tbPMAtt", "dB", "dB", [] { return double(settings().PmAttenuation); }, {}},
        {"a coupling", "tbFwdCoupling", "30,25", "30.3", [] { return double(store().AutoDisplay.FwdCoupling); },
         30.25f},
        {"a tolerance to one decimal", "tbToller", "3.25", "3.3", s(&model::TestSettings::Toller), 3.3f},
        {"a tolerance below 0.1 stays typed", "tbToller", "0.05", "0.05", s(&model::TestSettings::Toller), {}},
        {"a tolerance above the level stays typed", "tbToller", "31", "31", s(&model::TestSettings::Toller), {}},
        {"a percent step below 0.13", "tbFreqStep", "0.1", "0.2", s(&model::TestSettings::StepPercent), 0.15f},
        {"a percent step above 5", "tbFreqStep", "7", "5.0", s(&model::TestSettings::StepPercent), 5},
        {"a depth", "tbDepth", "60", "60.0", s(&model::TestSettings::Depth), 60},
        {"a depth of 0 reverts", "tbDepth", "0", "60.0", s(&model::TestSettings::Depth), {}},
        {"start after stop",
         "tbFreqStart",
         "500",
         "500",
         s(&model::TestSettings::StartFreq),
         {},
         "Start Frequency must be lower than Stop Frequency"},
        {"stop before start",
         "tbFreqStop",
         "0.01",
         "0.01",
         s(&model::TestSettings::StopFreq),
         {},
         "Stop Frequency must be higher than Start Frequency"},
        {"start 0 is in order but out of range", "tbFreqStart", "0", "0.090", s(&model::TestSettings::StartFreq), {}},
        {"a start", "tbFreqStart", "1,5", "1.500", s(&model::TestSettings::StartFreq), 1.5},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.textBox("tbFreqStop")->setText("400.000");
        const double before = c.field();
        dialogs.clearRecords();
        enterAndLeave(w, c.box, c.typed);
        EXPECT_EQ(w.textBox(c.box)->text(), c.shown);
        EXPECT_FLOAT_EQ(float(c.field()), float(c.stored.value_or(before)));
        if (c.message) {
            ASSERT_EQ(dialogs.count("MsgBox"), 1);
            EXPECT_EQ(dialogs.last().text, c.message);
            EXPECT_EQ(dialogs.last().title, "Tarvo Fendra");
            EXPECT_EQ(dialogs.last().buttons, vbOKOnly);
        } else {
            EXPECT_EQ(dialogs.count("MsgBox"), 0);
        }
    }
    // start 100 against stop 80: the message, nothing stored
    dialogs.clearRecords();
    w.textBox("tbFreqStop")->setText("80");
    const float start = settings().StartFreq;
    enterAndLeave(w, "tbFreqStart", "100");
    EXPECT_EQ(dialogs.last().text, "Start Frequency must be lower than Stop Frequency");
    EXPECT_EQ(settings().StartFreq, start);
    // what the accepted entries also change
    EXPECT_EQ(w.timer("TimerDwell")->interval(), 1000000);
    EXPECT_EQ(w.label("lbAtt", 0)->caption(), "13 dB");
    EXPECT_EQ(w.label("lbAtt", 2)->caption(), "12 dB");
    EXPECT_EQ(w.label("lbFwdCoupling", 1)->caption(), "-30.3 dB");
}

TEST_F(AutomotiveWindowTest, automotive_PowerMeterAttenuatorFactorFromTheStoredWholeDb) {
    VurizorMainUi& w = open();
    enterAndLeave(w, "tbPMAtt", "12.4");
    EXPECT_EQ(settings().PmAttenuation, 12);
    EXPECT_FLOAT_EQ(store().PmAttFactor, float(std::pow(10.0, 1.2)));
    EXPECT_EQ(w.label("lbAtt", 1)->caption(), "12 dB");
}

TEST_F(AutomotiveWindowTest, automotive_TextBoxesAndTheStartDelay) {
    VurizorMainUi& w = open();
    enterAndLeave(w, "tbAmpliGain", "20,5 dB");
    EXPECT_EQ(store().AutoDisplay.AmplifierName.trimmed(), "20.5 dB");
    EXPECT_EQ(w.label("lbAmpliGain")->caption(), "20.5 dB");
    // a name longer than the settings keep would name the table of its first 50 letters: refused, with why
    enterAndLeave(w, "tbMakeFile", QString(60, 'T'));
    EXPECT_TRUE(dialogs.last().text.contains("it is 60 characters long in the settings file, which holds 50"))
        << dialogs.last().text.toStdString();
    EXPECT_EQ(settings().TableName.trimmed(), "None");
    // a name taken is the calibration's, read at its Start Cal: the settings keep naming the lab's table
    const int told = dialogs.count();
    enterAndLeave(w, "tbMakeFile", QString(50, 'T'));
    EXPECT_EQ(dialogs.count(), told);
    EXPECT_EQ(settings().TableName.trimmed(), "None");
    // a table name is a file in the table folder: no folder parts
    enterAndLeave(w, "tbMakeFile", "../x");
    EXPECT_TRUE(dialogs.last().text.contains("name not valid"));
    EXPECT_EQ(settings().TableName.trimmed(), "None");

    struct DelayCase {
        const char* typed;
        const char* shown;
        const char* message;
    };
    const DelayCase cases[] = {
        {"0036", "36", nullptr},
        {"36000", "36000", nullptr},
        {"36001", "36001", "The maximum accepted value is 36000 s"},
        {"12345678901", "12345678901", "The maximum accepted value is 36000 s"},
        {"-5", "-5", "Must be a positive integer number."},
        {"1.5", "1.5", "Must be a positive integer number."},
        {"", "", "Must be a positive integer number."},
    };
    w.check("chkStartDelay")->operatorClick();
    EXPECT_TRUE(w.textBox("tbStartDelay")->enabled());
    for (const DelayCase& c : cases) {
        dialogs.clearRecords();
        auto* box = w.textBox("tbStartDelay");
        box->operatorType(c.typed);
        pressEnter(w, "tbStartDelay");
        EXPECT_EQ(box->text(), c.shown) << c.typed;
        if (c.message) {
            ASSERT_EQ(dialogs.count("MsgBox"), 1) << c.typed;
            EXPECT_EQ(dialogs.last().text, c.message);
            EXPECT_EQ(dialogs.last().icon, vbCritical);
        } else {
            EXPECT_EQ(dialogs.count("MsgBox"), 0) << c.typed;
            EXPECT_EQ(box->selStart(), box->text().size()) << c.typed;
        }
    }
    w.check("chkStartDelay")->operatorClick();
    EXPECT_FALSE(w.textBox("tbStartDelay")->enabled());
    EXPECT_FALSE(w.label("lbDelaylU")->enabled());
}

TEST_F(AutomotiveWindowTest, automotive_LevelListStepUnitAndModulation) {
    VurizorMainUi& w = open();
    w.option("optStripLineAuto")->operatorClick();  // the level look
    auto* level = w.combo("cbLimit");
    level->operatorSelect(2);  // "100"
    EXPECT_EQ(settings().TestLevel, 100.0f);
    EXPECT_EQ(settings().Toller, 10.0f);
    EXPECT_EQ(w.textBox("tbToller")->text(), "10.0");
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "tab_100");
    level->setText("600");  // beyond what the settings reader takes: the stored level comes back
    level->fire(Event::LostFocus);
    EXPECT_EQ(settings().TestLevel, 100.0f);
    EXPECT_EQ(level->text(), "100");
    level->setText("");
    level->fire(Event::LostFocus);
    EXPECT_EQ(settings().TestLevel, 100.0f);

    // the step unit: an entry reaches only the field of its unit
    w.check("chkStep")->operatorClick();
    EXPECT_FALSE(isSet(settings().StepInPercent));
    EXPECT_TRUE(isSet(settings().CondStepInPercent));
    EXPECT_EQ(w.label("lbFreqU", 2)->caption(), "MHz");
    EXPECT_EQ(w.textBox("tbFreqStep")->text(), "1.000");
    const float percent = settings().StepPercent;
    typeAndLeave(w, "tbFreqStep", "0.5");
    EXPECT_EQ(settings().StepFreq, 0.5f);
    EXPECT_EQ(settings().StepPercent, percent);
    w.check("chkStep")->operatorClick();
    EXPECT_EQ(w.label("lbFreqU", 2)->caption(), "%");
    EXPECT_EQ(w.textBox("tbFreqStep")->text(), "1.0");

    // the modulation list stores its choice only while the window is the active one
    w.combo("cbModName")->operatorSelect(4);
    EXPECT_EQ(settings().ModIndex, 4);
    store().MainFormActive = kFalse;
    w.combo("cbModName")->operatorSelect(3);
    EXPECT_EQ(settings().ModIndex, 4);
}

TEST_F(AutomotiveWindowTest, automotive_EnterAndFocus) {
    VurizorMainUi& w = open();
    w.tabStrip("SSTConfig")->operatorSelect(2);
    w.tabStrip("SSTSettings")->operatorSelect(0);
    QApplication::processEvents();
    auto* start = w.textBox("tbFreqStart");
    start->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(start->selLength(), start->text().size());  // the whole text selected
    start->operatorType("2");
    pressEnter(w, "tbFreqStart");
    QApplication::processEvents();
    EXPECT_EQ(settings().StartFreq, 2.0f);
    EXPECT_EQ(start->text(), "2.000");
    EXPECT_EQ(w.activeControl(), w.textBox("tbFreqStop"));
    // Enter in the other boxes processes at once and keeps the focus
    auto* dwell = w.textBox("tbDwell");
    dwell->operatorType("700");
    pressEnter(w, "tbDwell");
    EXPECT_EQ(settings().Dwell, 700.0f);
}

// Entries the window accepts give a settings file the settings reader takes again (START saves it).
TEST_F(AutomotiveWindowTest, automotive_EnteredSettingsReadBack) {
    VurizorMainUi& w = open();
    typeAndLeave(w, "tbDwell", "1000000");
    w.check("chkStep")->operatorClick();
    typeAndLeave(w, "tbFreqStep", "0.00001");
    enterAndLeave(w, "tbToller", "300");  // above the level: refused
    w.combo("cbModName")->operatorSelect(12);
    w.SaveDefaultSettings();
    model::TestSettings read;
    QStringList failed;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/AutoDefault.TSA"), read),
              model::SettingsRead::Ok);
    EXPECT_EQ(model::countSettingsFaults(model::App::Automotive, read, &failed), 0) << failed.join(' ').toStdString();
    EXPECT_EQ(read.Dwell, 1e6f);
    EXPECT_EQ(read.StepFreq, 0.00001f);
}

// A test level chosen in the list, or a method chosen after it, leaves a tolerance within the level, so
// the default file START saves reads back (the settings reader takes a tolerance from 0 to the level).
TEST_F(AutomotiveWindowTest, automotive_LevelChoicesKeepTheToleranceWithinTheLevel) {
    VurizorMainUi& w = open();
    w.option("optStripLineAuto")->operatorClick();  // the level look
    struct Case {
        const char* name;
        const char* level;
        bool thenMethod;  // the stripline method chosen again afterwards
        float storedLevel;
    };
    const Case cases[] = {
        {"a level of 0", "0", false, 0},
        {"a negative level reverts", "-5", false, 50},
        {"a level below the standard's tolerance, then the method", "2", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.combo("cbLimit")->setText("50");
        w.combo("cbLimit")->fire(Event::LostFocus);
        ASSERT_EQ(settings().TestLevel, 50.0f);
        w.combo("cbLimit")->setText(c.level);
        w.combo("cbLimit")->fire(Event::LostFocus);
        if (c.thenMethod) w.option("optVurizor", 5)->operatorClick();
        EXPECT_EQ(settings().TestLevel, c.storedLevel);
        EXPECT_LE(settings().Toller, settings().TestLevel);
        w.SaveDefaultSettings();
        model::TestSettings read;
        QStringList failed;
        EXPECT_EQ(model::readSettingsFile(model::App::Automotive, path("Var/AutoDefault.TSA"), read),
                  model::SettingsRead::Ok);
        EXPECT_EQ(model::countSettingsFaults(model::App::Automotive, settings(), &failed), 0)
            << failed.join(' ').toStdString();
    }
}
