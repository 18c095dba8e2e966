#pragma once
// The picture behind the main window's child windows: TImagemTela holds it
// with the ways it is laid out (stretched, kept proportional, centred,
// visible), and TAreaMdiFundo, the main window's MDI area, draws it on its
// empty background and opens its popup menu on a right click there.

#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QPainter;

class TImagemTela : public QObject {
    Q_OBJECT
public:
    explicit TImagemTela(QObject* parent = nullptr);

    const QImage& Picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool sim);
    bool Proportional() const { return m_proportional; }
    void setProportional(bool sim);
    bool Center() const { return m_center; }
    void setCenter(bool sim);
    bool Visible() const { return m_visible; }
    void setVisible(bool sim);

    // Where the picture goes inside the area: stretched over all of it, or
    // scaled keeping its proportions (only down unless stretched), at its own
    // size otherwise; centred or at the top left.
    QRect Destino(const QRect& area) const;
    void Desenha(QPainter& pintor, const QRect& area) const;

signals:
    void alterada();

private:
    QImage m_picture;
    bool m_stretch = true;
    bool m_proportional = true;
    bool m_center = true;
    bool m_visible = true;
};

class TAreaMdiFundo : public QMdiArea {
    Q_OBJECT
public:
    explicit TAreaMdiFundo(QWidget* parent = nullptr);
    void setImagem(TImagemTela* imagem);
    void setMenuFundo(QMenu* menu) { m_menu = menu; }
    QMenu* menuFundo() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QPointer<TImagemTela> m_imagem;
    QPointer<QMenu> m_menu;
};
