// TEMPORARY stand-in for linint until star/evolve.cpp lands; removed with it.
#include "star/evolve.h"
double linint(double x1, double y1, double x2, double y2, double x) {
  return y1 + (y1 - y2) / (x1 - x2) * (x - x1);
}
