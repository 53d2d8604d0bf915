// LOWLEVEL, printer side: printer status, the port table and the print screen.
#pragma once
