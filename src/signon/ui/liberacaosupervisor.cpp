/*
 * Keeps one installed function that asks for a release; while it is empty, requests return the
 * default result, whose Liberado is false.
 */
#include "signon/ui/liberacaosupervisor.h"

namespace {

TPedidoLiberacaoSupervisor& pedidoInstalado() {
    static TPedidoLiberacaoSupervisor pedido;
    return pedido;
}

}  // namespace

void DefineLiberacaoSupervisor(TPedidoLiberacaoSupervisor pedido) { pedidoInstalado() = std::move(pedido); }

TLiberacaoSupervisor PedeLiberacaoSupervisor(QWidget* pai) {
    const TPedidoLiberacaoSupervisor& pedido = pedidoInstalado();
    if (!pedido) return {};
    return pedido(pai);
}
