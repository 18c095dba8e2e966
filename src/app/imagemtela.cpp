#include "app/imagemtela.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

TImagemTela::TImagemTela(QObject* parent) : QObject(parent) {}

void TImagemTela::setPicture(const QImage& picture) {
    m_picture = picture;
    emit alterada();
}

void TImagemTela::setStretch(bool sim) {
    if (m_stretch == sim) return;
    m_stretch = sim;
    emit alterada();
}

void TImagemTela::setProportional(bool sim) {
    if (m_proportional == sim) return;
    m_proportional = sim;
    emit alterada();
}

void TImagemTela::setCenter(bool sim) {
    if (m_center == sim) return;
    m_center = sim;
    emit alterada();
}

void TImagemTela::setVisible(bool sim) {
    if (m_visible == sim) return;
    m_visible = sim;
    emit alterada();
}

QRect TImagemTela::Destino(const QRect& area) const {
    if (m_picture.isNull() || area.isEmpty()) return QRect();
    QSize tamanho = m_picture.size();
    if (m_proportional) {
        const QSize cabe = tamanho.scaled(area.size(), Qt::KeepAspectRatio);
        if (m_stretch || tamanho.width() > area.width() || tamanho.height() > area.height()) tamanho = cabe;
    } else if (m_stretch) {
        return area;
    }
    QRect r(area.topLeft(), tamanho);
    if (m_center) r.moveCenter(area.center());
    return r;
}

void TImagemTela::Desenha(QPainter& pintor, const QRect& area) const {
    if (!m_visible || m_picture.isNull()) return;
    const QRect destino = Destino(area);
    if (destino.isEmpty()) return;
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(destino, m_picture);
}

TAreaMdiFundo::TAreaMdiFundo(QWidget* parent) : QMdiArea(parent) {}

void TAreaMdiFundo::setImagem(TImagemTela* imagem) {
    if (m_imagem) disconnect(m_imagem, nullptr, this, nullptr);
    m_imagem = imagem;
    if (m_imagem) connect(m_imagem, &TImagemTela::alterada, viewport(), qOverload<>(&QWidget::update));
    viewport()->update();
}

void TAreaMdiFundo::paintEvent(QPaintEvent* e) {
    QMdiArea::paintEvent(e);
    if (!m_imagem) return;
    QPainter pintor(viewport());
    m_imagem->Desenha(pintor, viewport()->rect());
}

void TAreaMdiFundo::contextMenuEvent(QContextMenuEvent* e) {
    if (!m_menu) return QMdiArea::contextMenuEvent(e);
    m_menu->popup(e->globalPos());
    e->accept();
}
