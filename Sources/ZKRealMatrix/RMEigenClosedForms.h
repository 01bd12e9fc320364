#pragma once
// Closed-form eigensolutions of symmetric matrices of order 2 and 3 (leading block of a).

class RM;
class RCV;

namespace zk::rm {

void closed_form_order_2(const RM& a, RCV& eigenvalues, RM& eigenvectors);
void closed_form_order_3(const RM& a, RCV& eigenvalues, RM& eigenvectors);

}  // namespace zk::rm
