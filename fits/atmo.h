// Mass-loss rate through the inner Lagrangian point from the optically thin atmosphere of a
// star that does not quite fill its Roche lobe. Reads ZZ (through the photospheric density).
#pragma once

