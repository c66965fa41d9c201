#pragma once

namespace testpeer {

class MdsSimulator;
class OrderServerSimulator;

// The dealing desk reads a margin simulation's answer (the account's ACCTSIM_ item) from the
// account-data server of its instance, not from the order server that ran the simulation:
// each answer the order server gives becomes that item there too, with its image for a later
// subscriber.
void relaySimulatedAccounts(OrderServerSimulator& orders, MdsSimulator& accounts);

}  // namespace testpeer
