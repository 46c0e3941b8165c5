// Design mode: the photo frame handed to the drag handles, so the operator can place and size it.

#include "unitMain.h"

#include <QCheckBox>

#include "drag/unitDrag.h"

void TfrmMain::chkDesignModeClick()
{
    pnlPhoto->SetDesignLook(chkDesignMode->isChecked());
    if (chkDesignMode->isChecked()) {
        m_options->SetBool(Options::TOption::DesignMode, true);
        // The single frame is what design mode places: a grid of winners at rest gives way.
        if (m_stage->Tiles() > 0 && DrawState() == TDrawState::Idle) {
            m_stage->HideGrid();
            pnlPhoto->show();
            PlaceNamePlate();
        }
        return;
    }
    imgBMP->show();
    m_options->SetBool(Options::TOption::DesignMode, false);
    G_DragClass->SetPointVisible(false);
}

void TfrmMain::imgBMPMouseMove()
{
    // Hiding the photo uncovers the frame, which then shows its caption and takes the mouse.
    if (chkDesignMode->isChecked()) {
        imgBMP->hide();
    } else {
        imgBMP->setCursor(Qt::ArrowCursor);
        imgBMP->show();
    }
}

void TfrmMain::pnlPhotoMouseMove(QWidget *sender)
{
    // Once handed over, the frame's mouse belongs to the drag handles and this no longer runs.
    if (chkDesignMode->isChecked())
        AddDesignControl(sender);
}

void TfrmMain::AddDesignControl(QWidget *control)
{
    if (ReadBool(Options::TOption::DesignMode))
        G_DragClass->addControl(control);
}

void TfrmMain::pnlPhotoMouseLeave()
{
    imgBMP->show();
}
