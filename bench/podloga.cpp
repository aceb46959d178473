// The floor for start-up: a C++ program that writes one line through std::cout.
#include <iostream>

int main()
{
    std::cout << "Wprowadz temperature: " << std::endl;
    return 0;
}
