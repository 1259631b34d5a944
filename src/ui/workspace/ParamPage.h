#pragma once
#include "ui/workspace/WorkPage.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TDefDeviceWorkFrame;
class TDevice_KSV50;
class TOptionList;
class TParamSpin;

// The Parameter page: the basic parameters of the door station (five times,
// three options, the ring numbers) with "Download Parameter" and "Restore To
// Default".
class TParamPage : public TWorkPage {
    Q_OBJECT
public:
    explicit TParamPage(TDefDeviceWorkFrame *frame);

    void ApplyLanguage() override;

    // Model to screen. A value the page cannot show is held (ParamControls.h).
    void ShowBasicParams(const TDevice_KSV50 &device);
    // Screen to model, after committing a number still being typed; a held
    // value stays as the model has it. The tags are not touched.
    void CollectBasicParams(TDevice_KSV50 &device);
    // The factory values on screen; the model learns of them with the next
    // collection.
    void Btn_ResetParamsClick();
    // Collects, then (with a linked door station) sends the shown values.
    void Btn_ParameterDownloadClick();

    TParamSpin *Edit_MonTime() const { return m_monTime; }
    TParamSpin *Edit_CameraSwitchTime() const { return m_cameraSwitchTime; }
    TParamSpin *Edit_WaitTime() const { return m_waitTime; }
    TParamSpin *Edit_TalkTime() const { return m_talkTime; }
    TParamSpin *Edit_UnlockTime() const { return m_unlockTime; }
    TOptionList *CB_MonSpeak() const { return m_monSpeak; }
    TOptionList *CB_MonUnlock() const { return m_monUnlock; }
    TOptionList *CB_UnlockRelay() const { return m_unlockRelay; }
    TOptionList *CB_RingNum() const { return m_ringNum; }
    QPushButton *Btn_ParameterDownload() const { return m_btnDownload; }
    QPushButton *Btn_ResetParams() const { return m_btnReset; }

private:
    QGroupBox *buildGroup();
    QWidget *buildButtons();
    // Asks before the shown values replace held ones; false: send nothing.
    bool confirmHeldValues();

    TDefDeviceWorkFrame *m_frame;
    TParamSpin *m_monTime = nullptr;
    TParamSpin *m_cameraSwitchTime = nullptr;
    TParamSpin *m_waitTime = nullptr;
    TParamSpin *m_talkTime = nullptr;
    TParamSpin *m_unlockTime = nullptr;
    TOptionList *m_monSpeak = nullptr;
    TOptionList *m_monUnlock = nullptr;
    TOptionList *m_unlockRelay = nullptr;
    TOptionList *m_ringNum = nullptr;
    QPushButton *m_btnDownload = nullptr;
    QPushButton *m_btnReset = nullptr;
    QList<QLabel *> m_captionLabels;
};
