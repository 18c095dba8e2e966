#include "widgets/areamdi.h"
#include "widgets/tfuncoes.h"

#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <gtest/gtest.h>

TEST(TFuncoes, OrdenaGridAlternaOrdem) {
    QStandardItemModel dados;
    for (const char* s : {"b", "c", "a"}) dados.appendRow(new QStandardItem(QString::fromLatin1(s)));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&dados);
    QListView grid;
    grid.setModel(&proxy);
    const char* esperados[] = {"a", "c", "a"};  // ascending, descending, ascending
    for (const char* primeiro : esperados) {
        TFuncoes::OrdenaGrid(0, &grid);
        EXPECT_EQ(proxy.index(0, 0).data().toString(), QString::fromLatin1(primeiro));
        EXPECT_EQ(grid.currentIndex().row(), 0);
    }
}

TEST(TFuncoes, CentralizaFormNaAreaMdi) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    TAreaMdi::setAreaMdi(&area);
    auto* form = new QWidget;
    form->resize(200, 100);
    QMdiSubWindow* sub = area.addSubWindow(form);
    sub->resize(300, 200);
    sub->show();
    TFuncoes::CentralizaForm(form);
    const QSize r = area.viewport()->size();
    EXPECT_EQ(sub->pos(), QPoint(r.width() / 2 - 150, r.height() / 2 - 100));
    TAreaMdi::setAreaMdi(nullptr);
}

TEST(TFuncoes, RodaDoMouseViraSetas) {
    struct Receptor : QLineEdit {
        QList<int> teclas;
        void keyPressEvent(QKeyEvent* e) override { teclas << e->key(); }
    } receptor;
    receptor.show();
    receptor.setFocus();
    for (int delta : {-120, 0, 120}) {
        QWheelEvent roda(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        EXPECT_TRUE(TFuncoes::TrataRodaMouse(&receptor, &roda));
    }
    QKeyEvent outra(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(TFuncoes::TrataRodaMouse(&receptor, &outra));
    EXPECT_EQ(receptor.teclas, (QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}));
}
