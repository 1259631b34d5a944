#pragma once
#include "ui/workspace/WorkPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDefDeviceWorkFrame;
class TDevice_KSV50;
class TOptionList;
class TParamSpin;

// The Advance page: the advanced parameters of the door station on two
// sub-pages ("Part 1": options, tone and volume; "Part 2": address, language,
// unlock codes, input mode, room table mode and the counters), with its own
// "Download Parameter" and "Restore To Default".
class TAdvParamPage : public TWorkPage {
    Q_OBJECT
public:
    explicit TAdvParamPage(TDefDeviceWorkFrame *frame);

    void ApplyLanguage() override;

    // Model to screen: every control, the counters, address and language.
    void ShowAdvParams(const TDevice_KSV50 &device);
    // Screen to model: the eleven options of "Part 1" (tone volume committed
    // first), the unlock codes, input mode and room table mode. Address,
    // language and counters are the device's and are not collected. A held
    // value and a text the user has not edited stay as the model has them.
    void CollectAdvParams(TDevice_KSV50 &device);
    // The factory values of "Part 1"; the texts, the room table mode and the
    // model stay as they are.
    void Btn_ResetAdvParamsClick();
    // Collects, then (with a linked door station) sends the shown values.
    void Btn_AdvParameterDownloadClick();

    QTabWidget *AdvParamPager() const { return m_pager; }
    TOptionList *CB_CardMemory() const { return m_lists[0]; }
    TOptionList *CB_DoorplateMode() const { return m_lists[1]; }
    TOptionList *CB_DSIMTalking() const { return m_lists[2]; }
    TOptionList *CB_DSNTTalking() const { return m_lists[3]; }
    TOptionList *CB_ToneSelect() const { return m_lists[4]; }
    TOptionList *CB_DateMode() const { return m_lists[5]; }
    TOptionList *CB_TimeMode() const { return m_lists[6]; }
    TOptionList *CB_NameListDisplayMode() const { return m_lists[7]; }
    TOptionList *CB_WorkingMode() const { return m_lists[8]; }
    TOptionList *CB_DisplayMode() const { return m_lists[9]; }
    TParamSpin *Edit_ToneVolume() const { return m_toneVolume; }
    QLineEdit *Edit_Address() const { return m_address; }
    QLineEdit *Edit_Language() const { return m_language; }
    QLineEdit *Edit_UnlockCode1() const { return m_unlockCode1; }
    QLineEdit *Edit_UnlockCode2() const { return m_unlockCode2; }
    QLineEdit *Edit_InputMode() const { return m_inputMode; }
    TOptionList *Edit_RoomTableMode() const { return m_roomTableMode; }
    QLineEdit *Edit_CallCount() const { return m_callCount; }
    QLineEdit *Edit_SuccCallCount() const { return m_succCallCount; }
    QLineEdit *Edit_UnlockCount() const { return m_unlockCount; }
    QToolButton *Btn_ShowUnlockCode1() const { return m_showCode1; }
    QToolButton *Btn_ShowUnlockCode2() const { return m_showCode2; }
    QPushButton *Btn_AdvParameterDownload() const { return m_btnDownload; }
    QPushButton *Btn_ResetAdvParams() const { return m_btnReset; }

    static constexpr int ListCount = 10;

private:
    QWidget *buildPart1();
    QWidget *buildPart2();
    QWidget *buildButtons();
    QLineEdit *readOnlyEdit(const char *name, QWidget *parent);
    QLineEdit *codeEdit(const char *name, int length, QWidget *parent);
    QToolButton *revealButton(const char *name, QLineEdit *edit, QWidget *parent);
    void showLanguage();
    // The texts a download cannot send, named by their screen labels.
    QStringList textProblems(const TDevice_KSV50 &device) const;
    bool confirmHeldValues();

    TDefDeviceWorkFrame *m_frame;
    QTabWidget *m_pager = nullptr;
    TOptionList *m_lists[ListCount] = {};
    TParamSpin *m_toneVolume = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_language = nullptr;
    QLineEdit *m_unlockCode1 = nullptr;
    QLineEdit *m_unlockCode2 = nullptr;
    QLineEdit *m_inputMode = nullptr;
    TOptionList *m_roomTableMode = nullptr;
    QLineEdit *m_callCount = nullptr;
    QLineEdit *m_succCallCount = nullptr;
    QLineEdit *m_unlockCount = nullptr;
    QToolButton *m_showCode1 = nullptr;
    QToolButton *m_showCode2 = nullptr;
    QPushButton *m_btnDownload = nullptr;
    QPushButton *m_btnReset = nullptr;
    QList<QLabel *> m_captionLabels;
    int m_deviceLanguage = 0;
};
