// Text form of the dense matrix: "{[rows, columns]:" then one "{...}" per row, then "}".

#include "ZKRealMatrix/ZKRealMatrix.h"

#include "RMErrors.h"

#include <iomanip>
#include <istream>
#include <ostream>

int RM::output(std::ostream& os) const
{
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(2);
    os << std::endl;
    os << "{[" << number_of_rows << ", " << number_of_columns << "]:\n";
    for (int i = 1; i <= number_of_rows; ++i) {
        if (i > 1)
            os << '\n';
        os << '{';
        for (int j = 1; j <= number_of_columns; ++j) {
            os << std::setw(10) << (*this)(i, j);
            if (j < number_of_columns)
                os << ',';
        }
        os << '}';
    }
    os << '}' << std::endl;
    os.unsetf(std::ios::scientific);
    os.precision(6);
    return 0;
}

namespace {

// Consumes characters up to and including one of the two wanted ones; false at a failed read.
bool skip_past(std::istream& is, char wanted, char other = '\0')
{
    char c;
    // Characters before the wanted one are dropped unseen, which is how "]:" and line breaks
    // between rows are passed over.
    while (is.get(c))
        if (c == wanted || (other != '\0' && c == other))
            return true;
    return false;
}

int report_input_error(const char* message)
{
    zk::rm::error_stream() << "\nError while reading ZKRealMatrix." << "\n" << message << "\n";
    return 1;
}

}  // namespace

int RM::input(std::istream& is)
{
    if (!skip_past(is, '{'))
        return report_input_error("Missing \"{\" character.");
    if (!skip_past(is, '['))
        return report_input_error("Missing \"[\" character.");
    int rows = 0;
    // A negative count is no dimension; it is reported like an unreadable one.
    if (!(is >> rows) || rows < 0)
        return report_input_error("Error reading \"number_of_rows\" integer.");
    if (!skip_past(is, ','))
        return report_input_error("Missing dim. separator \",\" character.");
    int columns = 0;
    if (!(is >> columns) || columns < 0)
        return report_input_error("Error reading \"number_of_columns\" integer.");
    // Storage is replaced only for a new shape; with equal dimensions the old elements are
    // overwritten in place, so a later failure leaves a partly read matrix.
    if (rows != number_of_rows || columns != number_of_columns) {
        free_storage();
        number_of_rows = rows;
        number_of_columns = columns;
        create();
    }
    for (int i = 1; i <= number_of_rows; ++i) {
        if (!skip_past(is, '{'))
            return report_input_error("Missing \"{\" character.");
        for (int j = 1; j <= number_of_columns; ++j)
            if (!(is >> (*this)(i, j)) || !skip_past(is, ',', '}'))
                return report_input_error("Not enough numbers.");
    }
    if (!skip_past(is, '}'))
        return report_input_error("Missing \"}\" character.");
    return 0;
}
