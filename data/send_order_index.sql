CREATE INDEX IF NOT EXISTS tb_destinatari_send_order ON tb_destinatari (rgs, email, nom, loc, ind, id) WHERE sel <> 0;
