#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

#include "main_window/main_window.h"
#include "markup/markup_document.h"
#include "markup/markup_editor.h"
#include "markup/markup_layer.h"
#include "markup/markup_tools.h"
#include "markup/tool_strip.h"
#include "settings/markup_settings.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/selection_frame.h"

namespace tessarin {

// Mark-up in capture mode: the marks lie in a layer over the frozen picture, drawn with the
// tool chosen by a key or in the strip beside the frame; [F1], [F2] and [F3] take the framed
// pixels with the marks. The frozen picture itself never changes.

void MainWindow::setUpMarkup() {
    markupEditor = new MarkupEditor(this);
    markupLayer = new MarkupLayer(*markupEditor, pictureView);
    markupLayer->setObjectName(QStringLiteral("markupLayer"));
    markupLayer->hide();
    toolStrip = new ToolStrip(*markupEditor, pictureView);
    toolStrip->setObjectName(QStringLiteral("toolStrip"));
    toolStrip->hide();
    pictureView->installEventFilter(this);
    // The last choices are kept with the other settings.
    const auto keep = [this] { markupSettings = markupEditor->settings(); };
    connect(markupEditor, &MarkupEditor::colorChanged, this, keep);
    connect(markupEditor, &MarkupEditor::sizeChanged, this, keep);
    connect(markupEditor, &MarkupEditor::toolChanged, this, [this] { showToolStrip(); });

    // The tools in the context menu, each with its key.
    markupMenu = contextMenu->addMenu(tr("マークアップ"));
    markupMenu->setObjectName(QStringLiteral("markupMenu"));
    for (const MarkupToolKey& k : markupToolKeys()) {
        QAction* a = markupMenu->addAction(markupToolLabel(k.tool) + QLatin1Char('\t') +
                                           QKeySequence(k.key).toString());
        a->setCheckable(true);
        a->setData(int(k.tool));
        connect(a, &QAction::triggered, this, [this, tool = k.tool] {
            runGuarded(this, [this, tool] { markupEditor->setTool(tool); });
        });
    }
    markupMenu->addSeparator();
    QAction* undo = markupMenu->addAction(tr("元に戻す\tCtrl+Z"));
    QAction* redo = markupMenu->addAction(tr("やり直す\tCtrl+Y"));
    connect(undo, &QAction::triggered, this,
            [this] { markupEditor->document().undoStack().undo(); });
    connect(redo, &QAction::triggered, this,
            [this] { markupEditor->document().undoStack().redo(); });
    connect(contextMenu, &QMenu::aboutToShow, this, [this, undo, redo] {
        markupMenu->setEnabled(captureShown());
        for (QAction* a : markupMenu->actions()) {
            if (a->isCheckable())
                a->setChecked(MarkupTool(a->data().toInt()) == markupEditor->tool());
        }
        undo->setEnabled(markupEditor->document().undoStack().canUndo());
        redo->setEnabled(markupEditor->document().undoStack().canRedo());
    });
}

void MainWindow::startMarkup() {
    markupEditor->reset();
    markupEditor->applySettings(markupSettings);
    markupLayer->setPicture(pictureView->picture());
    updateMarkupGeometry();
    markupLayer->show();
    markupLayer->raise();
    // The strip comes with the first change of the frame or the first mark-up key: a capture
    // that is copied at once ([G], [F1]) shows nothing more than the frame.
    toolStrip->hide();
}

void MainWindow::showToolStrip() {
    if (!captureShown() || toolStrip->isVisible()) return;
    toolStrip->show();
    placeToolStrip();
}

void MainWindow::endMarkup() {
    markupEditor->reset();
    markupLayer->hide();
    markupLayer->setPicture(QImage());
    toolStrip->hide();
}

void MainWindow::updateMarkupGeometry() {
    markupLayer->setGeometry(pictureView->rect());
    markupLayer->setPictureGeometry(pictureView->pictureRect(), pictureView->pictureSize());
}

void MainWindow::placeToolStrip() {
    if (!toolStrip->isVisible()) return;
    toolStrip->placeBeside(QRectF(selectionFrame->x(), selectionFrame->y(), selectionFrame->width(),
                                  selectionFrame->height()));
    toolStrip->raise();
}

bool MainWindow::markupKeyDown(QKeyEvent& event) {
    if (!captureShown()) return false;
    if (!markupEditor->keyPress(event)) return false;
    showToolStrip();
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictureView && event->type() == QEvent::Resize && markupLayer) {
        updateMarkupGeometry();
        placeToolStrip();
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::hasMarks() const {
    return markupEditor && !markupEditor->document().marks().empty();
}

}  // namespace tessarin
